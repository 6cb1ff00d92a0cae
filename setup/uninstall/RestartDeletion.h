// RestartDeletion: a file or folder given to the next restart to delete, and taken back again.
#pragma once

#include <string>

// What the next restart is to delete, in the form its list holds it: the NT family keeps full
// paths in the Session Manager's PendingFileRenameOperations, Windows 95, 98 and ME keep
// "NUL=short path" lines in WinInit.Ini [Rename]. Empty when nothing was scheduled.
struct RestartEntry {
    std::string path;
    bool nt = false;
};

// Schedules an existing item for deletion at the next restart, as setup schedules a
// replacement. An empty entry when it is missing or the list cannot be written.
RestartEntry deleteAtRestart(const std::string& path);

// Takes the entry out of the list again (the newest of its kind, should it be there twice), and
// leaves the list as it was before deleteAtRestart when it holds nothing else.
void withdrawRestartEntry(const RestartEntry& entry);
