// InstallJournal: setup.jnl of the running installation, each change written before it is made.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "InstallJournalText.h"
#include "LogCommit.h"

// Handles.h brings winsock2.h, which must come before windows.h: only the source includes it.
template <typename Handle, typename Traits>
class UniqueHandleOf;
struct FileHandleTraits;

class InstallJournal : public LogCommit {
public:
    // Creates <folder>\setup.jnl for the product, and first the folder and its missing parents,
    // each one written to the journal as soon as the journal can be. valid() tells whether the
    // journal could be made; without one the installation goes on as before.
    InstallJournal(const std::string& folder, const std::string& product);
    ~InstallJournal() override;
    InstallJournal(const InstallJournal&) = delete;
    InstallJournal& operator=(const InstallJournal&) = delete;

    bool valid() const;
    const std::string& path() const { return m_path; }
    const std::string& folder() const { return m_folder; }
    // Every entry written, the oldest first.
    const std::vector<JournalEntry>& entries() const { return m_entries; }

    // Writes the entry and flushes it to the disk before returning.
    void add(const JournalEntry& entry);
    // True once for a folder that the journal created for itself: whoever creates it next takes
    // it as created now, so that setup.log lists it as it would have without a journal.
    bool claimFolder(const std::string& path);
    bool claimableOnWay(const std::string& path) const;
    // Closes the file; the entries stay in memory for a rollback.
    void close();
    // A file name beside target that does not exist yet.
    static std::string backupName(const std::string& target);

    // setup.log: journaled like any file written; once it is in place the journal is marked
    // finished, and then the backups and the journal itself go.
    void beforeWrite(const std::string& path) override;
    void written() override;
    // Deletes the copies made aside by the journal's entries.
    static void removeBackups(const std::vector<JournalEntry>& entries);
    // Closes the journal and deletes it (after it has been rolled back).
    void remove();

private:
    std::string m_folder;
    std::string m_path;
    std::unique_ptr<UniqueHandleOf<HANDLE, FileHandleTraits>> m_file;
    std::vector<JournalEntry> m_entries;
    std::vector<std::string> m_claimable;
};

// The journal of the installation running now; null when there is none (an imitation run, the
// uninstaller, the tests of single handlers).
InstallJournal* activeJournal();
void setActiveJournal(InstallJournal* journal);

// What the handlers write to the active journal before each change; each does nothing without
// one. The states they record are read at the time of the call.
namespace journal {
// A folder about to be created, when it does not exist yet.
void beforeFolder(const std::string& path);
// Whether the folder was made by the journal for itself and is to be taken as created now.
bool claimFolder(const std::string& path);
// Whether a folder made by the journal for itself, path or one of its parents, waits to be claimed.
bool claimableOnWay(const std::string& path);
// A file about to be written: a new one is recorded as created; an existing one is first copied
// aside (flushed) so that its content can be put back.
void beforeWrite(const std::string& path);
// The copy beforeWrite made of path is not needed after all: it goes, and its entry undoes nothing.
void dropBackup(const std::string& path);
// A file that was just created under a name chosen by Windows (a temporary file).
void created(const std::string& path);
// The SharedDLLs count of path as it is now, before it changes.
void beforeCount(const std::string& path);
// Every missing key on the way to subkey, parents first.
void beforeKey(HKEY root, const std::string& subkey);
// The value as it is now in the open key.
void beforeValue(HKEY root, const std::string& subkey, HKEY key, const char* name);
// The INI entry as it is now.
void beforeIni(const std::string& file, const std::string& section, const std::string& key);
// A library created by this run about to be registered.
void beforeRegister(const std::string& path);
// A file about to be moved aside under backup, to be moved back by a rollback.
void beforeMoveAside(const std::string& target, const std::string& backup);
// A move (or, with an empty target, a deletion) about to be left to the next restart.
void beforePending(const std::string& source, const std::string& target);
// A WinInit.Ini [Rename] line "target=source" about to be added.
void beforeWinInit(const std::string& target, const std::string& source);
} // namespace journal

// "HKCR", "HKCU", "HKLM" or "HKU" for the four roots; empty for any other key.
std::string rootText(HKEY root);
