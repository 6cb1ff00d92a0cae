// InstallProgress: what the installation reports while it runs, to whoever shows it.
#pragma once

#include <cstddef>

// Called on the install thread; an implementation that shows the reports in windows of another
// thread must not wait for that thread while the installation runs.
class InstallProgress {
public:
    // The installation has this many records; each one done is one step.
    virtual void begin(std::size_t records) = 0;
    virtual void step() = 0;
    // What is being done now; an empty text clears the line.
    virtual void setStatus(const char* text) = 0;
    // What the installation did is being undone: entries steps, shown counting back from full.
    virtual void beginUndo(std::size_t entries) { begin(entries); }
    // The installation has ended, however it ended; called once, last.
    virtual void finished() = 0;

protected:
    ~InstallProgress() = default;
};
