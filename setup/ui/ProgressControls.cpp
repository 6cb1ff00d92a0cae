// ProgressControls: progress bar messages, the status line's text and the completion command.
#include "ProgressControls.h"

#include <commctrl.h>

#include "SetupCommand.h"

// Sets the range to 0..records with a step of 1, so each step() call advances the bar by one
// record.
void ProgressControls::begin(std::size_t records)
{
    if (m_progressBar == nullptr)
        return;
    SendMessageA(m_progressBar, PBM_SETRANGE32, 0, static_cast<LPARAM>(records));
    SendMessageA(m_progressBar, PBM_SETSTEP, 1, 0);
}

// Runs the bar backwards: it starts full at entries and steps by -1. With 5 entries it reads 5, 4,
// 3, 2, 1, 0.
void ProgressControls::beginUndo(std::size_t entries)
{
    if (m_progressBar == nullptr)
        return;
    SendMessageA(m_progressBar, PBM_SETRANGE32, 0, static_cast<LPARAM>(entries));
    SendMessageA(m_progressBar, PBM_SETPOS, static_cast<WPARAM>(entries), 0);
    SendMessageA(m_progressBar, PBM_SETSTEP, static_cast<WPARAM>(-1), 0);
}

void ProgressControls::step()
{
    if (m_progressBar != nullptr)
        SendMessageA(m_progressBar, PBM_STEPIT, 0, 0);
}

// Sent, so the calling install thread waits until the status line's thread has handled it.
void ProgressControls::setStatus(const char* text)
{
    if (m_statusLine != nullptr)
        SendMessageA(m_statusLine, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Posted rather than sent, so the install thread does not wait on the page; the page receives it
// as command id CmdInstallDone.
void ProgressControls::finished()
{
    if (m_page != nullptr)
        PostMessageA(m_page, WM_COMMAND, CmdInstallDone, 0);
}
