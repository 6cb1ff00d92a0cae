// RestartList: what Windows is to delete or move at the next restart, scheduled and withdrawn.
#pragma once

#include <string>

// One operation given to the next restart, as its list holds it. The NT family keeps the paths
// in the Session Manager's PendingFileRenameOperations; Windows 95, 98 and ME keep the line
// "target=source" of short paths in WinInit.Ini [Rename], NUL as the target of a deletion, and
// state records (as JournalEntry::IniState) whether that file and section were there before.
struct RestartEntry {
    std::string source;
    std::string target;
    bool nt = false;
    int state = 0;

    bool scheduled() const { return !source.empty(); }
};

namespace restartList {

// Whether the list is the NT family's value; an unknown version takes WinInit.Ini, which NT
// never reads and which harms nothing there.
bool onNtFamily();

// Leaves the deletion of the existing source, or with a target the move of source over it, to
// the next restart. An entry that is not scheduled() when the list cannot be written.
RestartEntry schedule(const std::string& source, const std::string& target = std::string());

// Takes the entry out of the list again (the newest of its kind, should it be there twice), and
// leaves WinInit.Ini as it was before when the entry was all it held. False only when the list
// held the entry and could not be written back.
bool withdraw(const RestartEntry& entry);

// Takes the first pair moving source to target (deleting source when target is empty) out of
// PendingFileRenameOperations. The value is read and written through the wide functions, so
// that the entries of others come back unchanged whatever their characters. False only when
// the pair was there and the value could not be written back.
bool withdrawPending(const std::string& source, const std::string& target, bool newest = false);

// Takes the line "target=source" out of WinInit.Ini [Rename]; state as in RestartEntry.
bool withdrawWinInit(const std::string& target, const std::string& source, int state);

// Whether WinInit.Ini and its [Rename] section are there now, as JournalEntry::IniState.
int winInitState();

// Adds "target=source" as the first line of the [Rename] section of WinInit.Ini in the Windows
// folder, creating the section or the file when needed.
bool addWinInitRename(const std::string& target, const std::string& source);

// The short (8.3) form of an existing file's path; the path itself when there is none.
std::string shortPath(const std::string& path);

} // namespace restartList
