// ProgressControls: the installation's reports shown in a progress bar and a status line.
#pragma once

#include <windows.h>

#include "InstallProgress.h"

class ProgressControls : public InstallProgress {
public:
    // The controls are sent to, so their thread must keep serving messages while the
    // installation runs; page receives WM_COMMAND CmdInstallDone, posted, at the end. Any
    // of the windows may be null. Nothing is owned.
    ProgressControls(HWND page, HWND progressBar, HWND statusLine)
        : m_page(page), m_progressBar(progressBar), m_statusLine(statusLine)
    {
    }

    void begin(std::size_t records) override;
    void step() override;
    void beginUndo(std::size_t entries) override;
    void setStatus(const char* text) override;
    void finished() override;

private:
    HWND m_page;
    HWND m_progressBar;
    HWND m_statusLine;
};
