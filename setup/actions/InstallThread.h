// InstallThread: the installation itself, every list of the script in order, on its own thread.
#pragma once

#include <windows.h>

#include <memory>

#include "Thread.h"

class ErrorLog;
class InstallJournal;
class InstallLog;
class InstallProgress;
class SetupContext;

// Set by the installation when a file could only be replaced at the next restart; the end of
// the wizard reads it to offer the restart.
extern bool rebootRequired;

class InstallThread : public thread::Thread {
public:
    // The installation reports to progress, and at its end, however it ends, calls its
    // finished(). Nothing is owned. The thread is created suspended: start() runs it, once.
    InstallThread(InstallProgress& progress, SetupContext& context);
    // Does not wait: call stop() and waitForEnd() first when the program is ending.
    ~InstallThread() override = default;

    // Asks the installation to end after the record in hand, as if the record had failed
    // fatally: what is installed so far stays logged, nothing is left half-written, and
    // finished() is still called. The after-install program is then not started.
    void stop();
    // Exit Setup: the installation ends after the record in hand as with stop(), and then undoes
    // everything it did, the newest first; no setup.log is written. An imitation only stops.
    void cancel();
    // True once the thread has ended; only for a thread that was started.
    bool waitForEnd(DWORD milliseconds);

protected:
    void run() override;

private:
    void sequence();
    void install(ErrorLog& errors, std::unique_ptr<InstallJournal>& journal);
    template <typename Handler>
    void processList(const char* section, Handler& handler);
    void checkStop();

    InstallProgress& m_progress;
    SetupContext& m_context;
    bool m_imitation = false;
    InstallLog* m_log = nullptr;
    UniqueHandle m_stopEvent;
    // Set before the stop event, read by the thread after it saw the event.
    volatile bool m_rollBack = false;
};
