// SelfRemoval: taking away the running uninstaller and the folders it keeps alive.
#pragma once

#include <string>
#include <vector>

// A running program cannot delete its own file, on any Windows from 95 to XP. So a copy of
// the program in the temporary folder is started with cleanupSwitch; it waits for this
// process to end, leaves all it is going to delete to the next restart, deletes the program,
// then the files (the log it was started by), then the folders (innermost first, only when
// empty), takes each item it deleted off the restart's list again, and has its own file
// deleted at the next restart. False when the copy cannot be started.
bool startSelfRemoval(const std::string& programPath, const std::vector<std::string>& files,
                      const std::vector<std::string>& folders);

// The copy's part: argv after the switch holds the inherited handle of the uninstaller's
// process, the program, the number of files, the files and the folders.
int finishSelfRemoval(int argc, char** argv);

extern const char* const cleanupSwitch;
