// ReadmeWaitThread: no time limit, one posted message.
#include "ReadmeWaitThread.h"

#include "SetupCommand.h"

void ReadmeWaitThread::run()
{
    // The setup window may delete this object while the viewer is still open.
    HWND window = m_window;
    UniqueHandle process(std::move(m_process));
    WaitForSingleObject(process.get(), INFINITE);
    process.reset();
    PostMessageA(window, WM_COMMAND, CmdReadmeClosed, 0);
}
