// ReadmeWaitThread: waits for the readme viewer at the end of the wizard, then tells the window.
#pragma once

#include "Handles.h"
#include "Thread.h"

class ReadmeWaitThread : public thread::Thread {
public:
    // Owns the process handle; posts WM_COMMAND CmdReadmeClosed to window when it ends.
    ReadmeWaitThread(HWND window, UniqueHandle process) : m_window(window), m_process(std::move(process)) {}

protected:
    void run() override;

private:
    HWND m_window;
    UniqueHandle m_process;
};
