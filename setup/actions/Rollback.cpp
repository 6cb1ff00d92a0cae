// Rollback: each journal entry's undo, the restart fallback, and the journal found in a folder.
#include "Rollback.h"

#include <winsock2.h>
#include <windows.h>

#include "Handles.h"
#include "InstallJournal.h"
#include "InstallLog.h"
#include "InstallProgress.h"
#include "ProgramRunner.h"
#include "RegistryHandler.h"
#include "RestartList.h"
#include "SharedFileHandler.h"

namespace {

// Any failure to read the attributes, denied access included, counts as absent.
bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether the rollback in hand left anything to the next restart; one rollback runs at a time.
bool scheduled = false;

// Leaves the deletion of path, or with a target the move of path over it, to the next restart.
bool scheduleAtRestart(const std::string& path, const std::string& target)
{
    // Set before the attempt, so a failed scheduling also makes rollBack report work left to the
    // restart.
    scheduled = true;
    return restartList::schedule(path, target).scheduled();
}

// DeleteFileA and replacing moves fail on a read-only file, so the attribute is dropped first.
void clearReadOnly(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

// Both files are read whole up to 64 MiB; a file that is larger or cannot be read compares as
// different.
bool sameContent(const std::string& a, const std::string& b)
{
    std::string first, second;
    const std::size_t limit = 64 * 1024 * 1024;
    return readWholeFile(a, limit, first) && readWholeFile(b, limit, second) && first == second;
}

// Puts backup in target's place: over it where the target can be replaced.
bool moveOver(const std::string& backup, const std::string& target)
{
    clearReadOnly(target);
    if (MoveFileExA(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    // ERROR_CALL_NOT_IMPLEMENTED is where MoveFileExA is only a stub; any other error is a real
    // failure.
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED)
        return false;
    // Windows 95 has no MoveFileEx.
    return (!exists(target) || DeleteFileA(target.c_str())) && MoveFileA(backup.c_str(), target.c_str());
}

// A file that is already gone counts as undone; one that cannot be deleted is scheduled for
// deletion and reported, whether or not the scheduling worked.
void undoFile(const std::string& path, std::vector<std::string>& failures)
{
    if (!exists(path))
        return;
    clearReadOnly(path);
    if (DeleteFileA(path.c_str()))
        return;
    scheduleAtRestart(path, std::string());
    failures.push_back("Cannot remove file:" + path);
}

void undoFolder(const std::string& path, std::vector<std::string>& failures)
{
    if (!exists(path) || RemoveDirectoryA(path.c_str()))
        return;
    // A folder that still holds what someone else put there stays; one that only holds files
    // left to the restart goes after them.
    scheduleAtRestart(path, std::string());
    failures.push_back("Cannot remove folder:" + path);
}

// Without the backup there is nothing to restore; when the move fails, the backup is scheduled to
// move over the target at the restart.
void undoReplace(const std::string& target, const std::string& backup, std::vector<std::string>& failures)
{
    if (!exists(backup) || moveOver(backup, target))
        return;
    // The earlier content may be back already, under a move of the same file.
    if (sameContent(backup, target)) {
        DeleteFileA(backup.c_str());
        return;
    }
    scheduleAtRestart(backup, target);
    failures.push_back("Cannot restore file:" + target);
}

// A negative recorded count means the file had no count before, so the count is removed; a count
// already equal to the recorded one is left untouched.
void undoCount(const std::string& path, const std::string& count, std::vector<std::string>& failures)
{
    std::int32_t found = std::stoi(count);
    if (SharedFileHandler::readCount(path) == found)
        return;
    bool done = found < 0 ? SharedFileHandler::removeCount(path) : SharedFileHandler::writeCount(path, found);
    if (!done)
        failures.push_back("Cannot restore count:" + path);
}

// The open only probes for the key: a key that cannot be opened, as with an unknown root, counts
// as gone. The handle is closed before the deletion. Undoing newest first removes subkeys made
// later before their parent.
void undoKey(const std::string& root, const std::string& subkey, std::vector<std::string>& failures)
{
    HKEY rootKey = RegistryHandler::rootKey(root);
    UniqueHKey key;
    if (RegOpenKeyExA(rootKey, subkey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return;
    key.reset();
    if (RegDeleteKeyA(rootKey, subkey.c_str()) != ERROR_SUCCESS)
        failures.push_back("Cannot remove key:" + root + "," + subkey);
}

// Fields are root, subkey, name, recorded type and hex data; a negative type means the value did
// not exist and is deleted, a value already gone counting as success.
void undoValue(const std::vector<std::string>& f, std::vector<std::string>& failures)
{
    UniqueHKey key;
    // Without the key there is nothing to put back: it went with the rollback of its creation.
    if (RegOpenKeyExA(RegistryHandler::rootKey(f[0]), f[1].c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return;
    const char* name = f[2].c_str();
    int type = std::stoi(f[3]);
    LONG result;
    if (type < 0) {
        result = RegDeleteValueA(key.get(), name);
        if (result == ERROR_FILE_NOT_FOUND)
            result = ERROR_SUCCESS;
    } else {
        std::string data;
        InstallJournalText::fromHex(f[4], data);
        result = RegSetValueExA(key.get(), name, 0, static_cast<DWORD>(type),
                                reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    }
    if (result != ERROR_SUCCESS)
        failures.push_back("Cannot restore value:" + f[0] + "," + f[1] + "," + f[2]);
}

// A file that cannot be read, or exceeds 1 MiB, counts as not blank and is kept.
bool onlyBlank(const std::string& path)
{
    std::string text;
    if (!readWholeFile(path, 1024 * 1024, text))
        return false;
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Fields are file, section, key, the state bits and the old text. A key that existed gets its old
// text back; otherwise the key goes, and the section goes too when it was new and is now empty.
// Failures are not reported.
void undoIni(const std::vector<std::string>& f)
{
    const std::string& file = f[0];
    const std::string& section = f[1];
    const std::string& key = f[2];
    int state = std::stoi(f[3]);
    if (!exists(file))
        return;
    if ((state & JournalEntry::IniKeyExisted) != 0) {
        WritePrivateProfileStringA(section.c_str(), key.c_str(), f[4].c_str(), file.c_str());
        return;
    }
    WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str());
    if ((state & JournalEntry::IniSectionExisted) == 0) {
        char probe[4] = {};
        // GetPrivateProfileSectionA returns 0 for an empty or missing section; four bytes are
        // enough to tell.
        if (GetPrivateProfileSectionA(section.c_str(), probe, sizeof probe, file.c_str()) == 0)
            WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str());
    }
    // Flushes the cache of Windows 95, so that the file is as the calls above left it.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
    // The file is deleted only when this installation made it and nothing but whitespace is left.
    if ((state & JournalEntry::IniFileExisted) == 0 && onlyBlank(file))
        DeleteFileA(file.c_str());
}

void undoPending(const std::string& source, const std::string& target, std::vector<std::string>& failures)
{
    if (!restartList::withdrawPending(source, target))
        failures.push_back("Cannot withdraw restart operation:" + source);
}

// Fields are target, source and state, in the order of the WinInit.Ini line; the message names the
// source.
void undoWinInit(const std::vector<std::string>& f, std::vector<std::string>& failures)
{
    if (!restartList::withdrawWinInit(f[0], f[1], std::stoi(f[2])))
        failures.push_back("Cannot withdraw restart operation:" + f[1]);
}

// Registrations are undone only while the file is still there; unknown kinds are passed over.
void undoEntry(const JournalEntry& entry, std::vector<std::string>& failures)
{
    const std::vector<std::string>& f = entry.fields;
    switch (entry.kind) {
    case JournalEntry::Folder:
        undoFolder(f[0], failures);
        break;
    case JournalEntry::File:
        undoFile(f[0], failures);
        break;
    case JournalEntry::Replace:
        undoReplace(f[0], f[1], failures);
        break;
    case JournalEntry::Count:
        undoCount(f[0], f[1], failures);
        break;
    case JournalEntry::Key:
        undoKey(f[0], f[1], failures);
        break;
    case JournalEntry::Value:
        undoValue(f, failures);
        break;
    case JournalEntry::Ini:
        undoIni(f);
        break;
    case JournalEntry::Register:
        if (exists(f[0]))
            selfUnregister(f[0]);
        break;
    case JournalEntry::Pending:
        undoPending(f[0], f[1], failures);
        break;
    case JournalEntry::WinInit:
        undoWinInit(f, failures);
        break;
    default:
        break;
    }
}

// Whether the file lies in folder or below it.
bool holdsFile(const std::string& folder, const std::string& path)
{
    return path.size() > folder.size() && path[folder.size()] == '\\' &&
           sameName(path.substr(0, folder.size()), folder);
}

} // namespace

// Folders holding the journal or the running program wait until after the journal is deleted, so
// they can be empty by then. The running program's own File and Replace entries are skipped, so it
// stays in place.
bool rollBack(const std::vector<JournalEntry>& entries, const std::string& journalPath, InstallProgress* progress,
              std::vector<std::string>& failures, const std::string& running, std::vector<std::string>* kept)
{
    // Reset because the flag is shared by every rollback in the process.
    scheduled = false;
    if (progress != nullptr)
        progress->beginUndo(entries.size());
    std::vector<const JournalEntry*> waiting;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        bool isRunning = !running.empty() && sameName(it->fields[0], running);
        if (it->kind == JournalEntry::Folder &&
            (holdsFile(it->fields[0], journalPath) || (!running.empty() && holdsFile(it->fields[0], running))))
            waiting.push_back(&*it);
        else if (!(isRunning && (it->kind == JournalEntry::File || it->kind == JournalEntry::Replace)))
            undoEntry(*it, failures);
        if (progress != nullptr)
            progress->step();
    }
    // Deleted before the waiting folders are tried, so that the folder holding the journal can be
    // removed.
    DeleteFileA(journalPath.c_str());
    for (const JournalEntry* entry : waiting) {
        if (!running.empty() && holdsFile(entry->fields[0], running)) {
            if (kept != nullptr)
                kept->push_back(entry->fields[0]);
        } else {
            undoEntry(*entry, failures);
        }
    }
    return scheduled;
}

// Trailing backslashes go, but a drive root such as "C:\" keeps its own: "C:\App\\" becomes
// "C:\App". True means a journal of the product was handled, even with failures listed.
bool undoInterrupted(const std::string& folder, const std::string& product, InstallProgress* progress,
                     const char* status, std::vector<std::string>& failures, const std::string& running,
                     std::vector<std::string>* kept)
{
    std::string base = folder;
    while (base.size() > 3 && base.back() == '\\')
        base.pop_back();
    std::string path = base + "\\setup.jnl";
    std::string text;
    if (!readWholeFile(path, InstallJournalText::maxSize, text))
        return false;
    std::string owner = product;
    if (owner.empty() && !InstallJournalText::productOf(text, owner))
        return false;
    InstallJournalText journal;
    std::string problem;
    if (!journal.parse(text, owner, base, problem))
        return false;
    if (journal.finished()) {
        // The installation ended and its setup.log is in place: only the leftovers go.
        InstallJournal::removeBackups(journal.entries());
        DeleteFileA(path.c_str());
        return true;
    }
    if (progress != nullptr && status != nullptr)
        progress->setStatus(status);
    rollBack(journal.entries(), path, progress, failures, running, kept);
    return true;
}

// Writes one failure per CRLF line; the error from CreateDirectoryA on an existing folder is
// ignored.
void writeRollbackErrors(const std::string& folder, const std::vector<std::string>& failures)
{
    if (failures.empty())
        return;
    std::string text;
    for (const std::string& failure : failures)
        text += failure + "\r\n";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string base = folder;
    while (base.size() > 3 && base.back() == '\\')
        base.pop_back();
    writeWholeFile(base + "\\error.log", text);
}
