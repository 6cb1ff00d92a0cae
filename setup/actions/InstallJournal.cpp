// InstallJournal: writing setup.jnl, and the states the handlers record before their changes.
#include <winsock2.h>

#include "Handles.h"
#include "InstallJournal.h"

#include "InstallLog.h"
#include "SharedFileHandler.h"

namespace {

// The journal every journal:: function writes to; setActiveJournal sets it, and
// InstallJournal::beforeWrite swaps it only for the length of its call.
InstallJournal* active = nullptr;

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string withoutTrailingSlash(std::string path)
{
    // Trailing backslashes go, but at least three characters stay, so "C:\" keeps its slash while
    // "C:\App\" becomes "C:\App".
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

void add(JournalEntry::Kind kind, std::vector<std::string> fields)
{
    // Without an active journal nothing is recorded; otherwise the entry goes through
    // InstallJournal::add, which keeps it in memory and writes it when the file is open.
    if (active == nullptr)
        return;
    JournalEntry entry;
    entry.kind = kind;
    entry.fields = std::move(fields);
    active->add(entry);
}

// The section names of an INI file, to tell an empty section from a missing one.
bool hasSection(const std::string& file, const std::string& section)
{
    // The names come back as null-terminated strings ended by an empty one; the loop steps over
    // each name plus its terminator. Names past what the 32 KB buffer holds are never compared.
    std::vector<char> names(32 * 1024);
    DWORD length = GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), file.c_str());
    for (DWORD at = 0; at < length && names[at] != '\0';) {
        std::string name(names.data() + at);
        if (sameName(name, section))
            return true;
        at += static_cast<DWORD>(name.size()) + 1;
    }
    return false;
}

} // namespace

InstallJournal* activeJournal()
{
    return active;
}

void setActiveJournal(InstallJournal* journal)
{
    active = journal;
}

std::string rootText(HKEY root)
{
    if (root == HKEY_CLASSES_ROOT)
        return "HKCR";
    if (root == HKEY_CURRENT_USER)
        return "HKCU";
    if (root == HKEY_LOCAL_MACHINE)
        return "HKLM";
    if (root == HKEY_USERS)
        return "HKU";
    return std::string();
}

// m_folder is declared before m_path, so m_path can be built from the folder already stripped of
// its trailing slash.
InstallJournal::InstallJournal(const std::string& folder, const std::string& product)
    : m_folder(withoutTrailingSlash(folder)), m_path(m_folder + "\\setup.jnl"), m_file(std::make_unique<UniqueFile>())
{
    // When either path is not a drive path, m_file holds no handle: valid() is false and add only
    // keeps entries in memory.
    if (!InstallJournalText::isDrivePath(m_folder) || !InstallJournalText::isDrivePath(m_path))
        return;
    // The journal needs its folder before it can record anything: the folders made for it are
    // written as its first entries.
    std::vector<std::string> made;
    // The search starts at index 3, past "C:\", so for "C:\A\B" the steps are "C:\A" and then
    // "C:\A\B". The first folder that cannot be created ends the walk, and the file then cannot be
    // created inside it.
    for (std::size_t slash = m_folder.find('\\', 3);; slash = m_folder.find('\\', slash + 1)) {
        std::string step = slash == std::string::npos ? m_folder : m_folder.substr(0, slash);
        if (!exists(step)) {
            if (!CreateDirectoryA(step.c_str(), nullptr))
                break;
            made.push_back(step);
        }
        if (slash == std::string::npos)
            break;
    }
    // CREATE_ALWAYS empties any earlier setup.jnl; FILE_SHARE_READ lets others read the journal
    // while it is being written.
    m_file->reset(CreateFileA(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_file->valid()) {
        // Deepest folder first, so each parent is empty by the time its turn comes.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            RemoveDirectoryA(it->c_str());
        return;
    }
    std::string head = InstallJournalText::header(product, m_folder);
    DWORD written = 0;
    WriteFile(m_file->get(), head.data(), static_cast<DWORD>(head.size()), &written, nullptr);
    // This is the member add, so these entries reach this journal whether or not it is the active
    // one.
    for (const std::string& step : made) {
        JournalEntry entry;
        entry.kind = JournalEntry::Folder;
        entry.fields = {step};
        add(entry);
    }
    // Kept so that a handler creating one of these folders later can claim it as its own creation.
    m_claimable = made;
}

InstallJournal::~InstallJournal() = default;

bool InstallJournal::valid() const
{
    return m_file->valid();
}

void InstallJournal::close()
{
    m_file->reset();
}

void InstallJournal::add(const JournalEntry& entry)
{
    // The entry is kept even without an open file, so a rollback can still work from memory; each
    // written line is flushed so that it survives a crash.
    m_entries.push_back(entry);
    if (!m_file->valid())
        return;
    std::string line = InstallJournalText::line(entry);
    DWORD written = 0;
    WriteFile(m_file->get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    FlushFileBuffers(m_file->get());
}

bool InstallJournal::claimFolder(const std::string& path)
{
    // A folder can be claimed only once: its match is erased from m_claimable.
    std::string wanted = withoutTrailingSlash(path);
    for (auto it = m_claimable.begin(); it != m_claimable.end(); ++it) {
        if (sameName(*it, wanted)) {
            m_claimable.erase(it);
            return true;
        }
    }
    return false;
}

bool InstallJournal::claimableOnWay(const std::string& path) const
{
    std::string wanted = withoutTrailingSlash(path);
    for (const std::string& folder : m_claimable) {
        // Below a claimable "C:\A", the path "C:\A\B" matches because the character at the
        // folder's length is a backslash, while "C:\AB" does not.
        if (sameName(folder, wanted) || (wanted.size() > folder.size() && wanted[folder.size()] == '\\' &&
                                         sameName(wanted.substr(0, folder.size()), folder)))
            return true;
    }
    return false;
}

std::string InstallJournal::backupName(const std::string& target)
{
    // Number 0 is tried first, then 1 up to 999 while the name exists; when all of them exist, the
    // name for 999 comes back even though it exists.
    std::string name = journalBackupName(target, 0);
    for (int n = 1; exists(name) && n < 1000; ++n)
        name = journalBackupName(target, n);
    return name;
}

void InstallJournal::beforeWrite(const std::string& path)
{
    // Makes this journal active only for the call, so setup.log is journaled even when another
    // journal, or none, is active; the previous one is put back afterwards.
    InstallJournal* previous = active;
    active = this;
    journal::beforeWrite(path);
    active = previous;
}

void InstallJournal::written()
{
    if (!m_file->valid())
        return;
    // The finished line is flushed before any backup is deleted, so a journal cut short after this
    // point already says the installation finished.
    std::string line = InstallJournalText::finishedLine();
    DWORD written = 0;
    WriteFile(m_file->get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    FlushFileBuffers(m_file->get());
    removeBackups(m_entries);
    remove();
}

void InstallJournal::removeBackups(const std::vector<JournalEntry>& entries)
{
    // Only the copies made for the journal: a file moved aside for a restart replacement is
    // still the one a running program holds, and the restart deletes it.
    for (const JournalEntry& entry : entries)
        if (entry.kind == JournalEntry::Replace && isJournalBackupName(entry.fields[0], entry.fields[1])) {
            // A copy of a read-only file is read-only as well.
            SetFileAttributesA(entry.fields[1].c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(entry.fields[1].c_str());
        }
}

void InstallJournal::remove()
{
    // The handle is closed first, because Windows will not delete a file that is still open
    // without delete sharing.
    m_file->reset();
    DeleteFileA(m_path.c_str());
}

namespace journal {

void beforeFolder(const std::string& path)
{
    // A folder that already exists is not recorded, so a rollback never removes a folder that was
    // there before.
    if (active != nullptr && !exists(path))
        add(JournalEntry::Folder, {withoutTrailingSlash(path)});
}

bool claimFolder(const std::string& path)
{
    return active != nullptr && active->claimFolder(path);
}

bool claimableOnWay(const std::string& path)
{
    return active != nullptr && active->claimableOnWay(path);
}

void beforeWrite(const std::string& path)
{
    if (active == nullptr)
        return;
    if (!exists(path)) {
        // A new file is recorded only as created, so that undoing it means deleting it.
        add(JournalEntry::File, {path});
        return;
    }
    // The copy is recorded as created before it is made, so that one cut short goes; only a
    // whole copy, flushed, is named as the file's backup.
    std::string backup = InstallJournal::backupName(path);
    add(JournalEntry::File, {backup});
    if (!CopyFileA(path.c_str(), backup.c_str(), FALSE))
        return;
    // Opened again only to flush the copy to the disk; when the open fails, the copy is still
    // named as the backup, just unflushed.
    UniqueFile copy(CreateFileA(backup.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (copy.valid())
        FlushFileBuffers(copy.get());
    add(JournalEntry::Replace, {path, backup});
}

void dropBackup(const std::string& path)
{
    if (active == nullptr)
        return;
    const std::vector<JournalEntry>& entries = active->entries();
    // The search runs from the newest entry, so the latest backup of path goes. The entry stays in
    // the list, but its backup file is deleted.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->kind == JournalEntry::Replace && sameName(it->fields[0], path) &&
            isJournalBackupName(it->fields[0], it->fields[1])) {
            SetFileAttributesA(it->fields[1].c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(it->fields[1].c_str());
            return;
        }
    }
}

void created(const std::string& path)
{
    add(JournalEntry::File, {path});
}

void beforeCount(const std::string& path)
{
    // The count is read before the handler changes it.
    if (active != nullptr)
        add(JournalEntry::Count, {path, std::to_string(SharedFileHandler::readCount(path))});
}

void beforeKey(HKEY root, const std::string& subkey)
{
    std::string text = rootText(root);
    if (active == nullptr || text.empty())
        return;
    // For "Software\A\B" the steps "Software", "Software\A" and "Software\A\B" are tried in turn;
    // each one that cannot be opened for reading is recorded, parents first. Roots other than the
    // four named ones are never recorded.
    for (std::size_t slash = subkey.find('\\');; slash = subkey.find('\\', slash + 1)) {
        std::string step = slash == std::string::npos ? subkey : subkey.substr(0, slash);
        UniqueHKey key;
        if (!step.empty() && RegOpenKeyExA(root, step.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
            add(JournalEntry::Key, {text, step});
        if (slash == std::string::npos)
            break;
    }
}

void beforeValue(HKEY root, const std::string& subkey, HKEY key, const char* name)
{
    std::string text = rootText(root);
    if (active == nullptr || text.empty())
        return;
    DWORD type = 0;
    DWORD size = 0;
    std::string data;
    // The first query asks only for the size and the second reads the data; data is then cut to
    // the size returned. A value that cannot be read is recorded with type -1 and no data.
    LONG result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        data.resize(size);
        result =
            RegQueryValueExA(key, name, nullptr, &type, size == 0 ? nullptr : reinterpret_cast<BYTE*>(&data[0]), &size);
        data.resize(size);
    }
    std::string typeText = result == ERROR_SUCCESS ? std::to_string(type) : "-1";
    if (result != ERROR_SUCCESS)
        data.clear();
    add(JournalEntry::Value,
        {text, subkey, name == nullptr ? std::string() : name, typeText, InstallJournalText::toHex(data)});
}

void beforeIni(const std::string& file, const std::string& section, const std::string& key)
{
    if (active == nullptr)
        return;
    // Each state bit is checked only when the one before it holds: the file existed, then the
    // section, then the key.
    int state = 0;
    std::string old;
    if (exists(file)) {
        state |= JournalEntry::IniFileExisted;
        if (hasSection(file, section)) {
            state |= JournalEntry::IniSectionExisted;
            // Two different defaults tell a missing key from one holding either of them.
            std::vector<char> first(4096), second(4096);
            GetPrivateProfileStringA(section.c_str(), key.c_str(), "\x01", first.data(), 4096, file.c_str());
            GetPrivateProfileStringA(section.c_str(), key.c_str(), "\x02", second.data(), 4096, file.c_str());
            // Equal results mean the key exists, since a missing key would return "\x01" one time
            // and "\x02" the other. A value longer than 4095 characters is recorded cut short.
            if (std::string(first.data()) == std::string(second.data())) {
                state |= JournalEntry::IniKeyExisted;
                old = first.data();
            }
        }
    }
    add(JournalEntry::Ini, {file, section, key, std::to_string(state), old});
}

void beforeRegister(const std::string& path)
{
    // No check of its own is needed: add does nothing when no journal is active.
    add(JournalEntry::Register, {path});
}

void beforeMoveAside(const std::string& target, const std::string& backup)
{
    add(JournalEntry::Replace, {target, backup});
}

void beforePending(const std::string& source, const std::string& target)
{
    add(JournalEntry::Pending, {source, target});
}

void beforeWinInit(const std::string& target, const std::string& source)
{
    if (active == nullptr)
        return;
    char windows[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    int state = 0;
    // When the Windows folder cannot be read or does not fit in MAX_PATH, the state stays 0, as if
    // WinInit.Ini did not exist.
    if (length != 0 && length < MAX_PATH) {
        std::string path = std::string(windows) + "\\WinInit.Ini";
        if (exists(path)) {
            state |= JournalEntry::IniFileExisted;
            if (hasSection(path, "Rename"))
                state |= JournalEntry::IniSectionExisted;
        }
    }
    add(JournalEntry::WinInit, {target, source, std::to_string(state)});
}

} // namespace journal
