// Uninstaller: the order of removal, its record on disk, and what the user is asked and told.
#include "Uninstaller.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "Handles.h"
#include "PathForms.h"
#include "ProgramRunner.h"
#include "RecordFields.h"
#include "RegistryHandler.h"
#include "SelfRemoval.h"
#include "SharedFileHandler.h"
#include "WholeFile.h"

namespace {

// A setup.log of this size is no log the installer wrote.
const DWORD largestLog = 16 * 1024 * 1024;
// The report box lists this many items, then says how many more stayed.
const std::size_t listedItems = 20;
// Texts from the log are cut to this length in a box.
const std::size_t longestShownLine = 512;
const char lockName[] = "uninstall.lck";
const char newLogName[] = "setup.new";

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// True when the file is gone, whether it was deleted now or was not there.
bool deleteFile(const std::string& path)
{
    return DeleteFileA(path.c_str()) || !exists(path);
}

std::vector<std::string> subkeyNames(HKEY key)
{
    std::vector<std::string> names;
    char name[MAX_PATH + 1];
    for (DWORD index = 0; RegEnumKeyA(key, index, name, sizeof name) == ERROR_SUCCESS; ++index)
        names.push_back(name);
    return names;
}

// Windows 95, 98 and ME answer some operations on a missing key with ERROR_BADKEY.
bool keyMissing(LONG result)
{
    return result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND || result == ERROR_BADKEY;
}

bool deleteKey(HKEY root, const std::string& subkey)
{
    LONG result = RegDeleteKeyA(root, subkey.c_str());
    return result == ERROR_SUCCESS || keyMissing(result);
}

// Deletes a tree of keys that holds no value, deepest first.
bool deleteEmptyTree(HKEY root, const std::string& subkey)
{
    UniqueHKey key;
    LONG result = RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, key.put());
    if (result != ERROR_SUCCESS)
        return keyMissing(result);
    std::vector<std::string> names = subkeyNames(key.get());
    key.reset();
    bool deleted = true;
    for (const std::string& name : names)
        deleted = deleteEmptyTree(root, subkey + "\\" + name) && deleted;
    return deleted && deleteKey(root, subkey);
}

// No empty step: "Software\" would open and so name its parent.
bool plainSubkey(const std::string& subkey)
{
    return !subkey.empty() && subkey.front() != '\\' && subkey.back() != '\\' &&
           subkey.find("\\\\") == std::string::npos;
}

bool keyIsEmptyOfValues(HKEY root, const std::string& subkey)
{
    UniqueHKey key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return false;
    DWORD values = 1;
    LONG result = RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                                   nullptr, nullptr, nullptr);
    return result == ERROR_SUCCESS && values == 0;
}

bool keyIsEmpty(HKEY root, const std::string& subkey)
{
    UniqueHKey key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return false;
    DWORD subkeys = 1, values = 1;
    LONG result = RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                   nullptr, nullptr, nullptr);
    return result == ERROR_SUCCESS && subkeys == 0 && values == 0;
}

// The folder's entries other than "." and ".."; false when it cannot be listed.
bool folderEntries(const std::string& folder, std::vector<WIN32_FIND_DATAA>& entries)
{
    WIN32_FIND_DATAA found;
    UniqueFind search(FindFirstFileA((folder + "\\*").c_str(), &found));
    if (!search.valid())
        return false;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..")
            entries.push_back(found);
    } while (FindNextFileA(search.get(), &found));
    return true;
}

bool named(const WIN32_FIND_DATAA& entry, const std::string& name)
{
    return samePath(entry.cFileName, name) ||
           (entry.cAlternateFileName[0] != '\0' && samePath(entry.cAlternateFileName, name));
}

std::string shown(const std::string& line)
{
    return line.size() <= longestShownLine ? line : line.substr(0, longestShownLine) + "...";
}

std::string fileName(const std::string& path)
{
    return path.substr(path.rfind('\\') + 1);
}

// "count,path" of a REMOVING line; false when the line is not one.
bool splitPending(const std::string& line, long& count, std::string& path)
{
    std::size_t comma = line.find(',');
    if (comma == std::string::npos || comma == 0 || comma > 10)
        return false;
    for (std::size_t n = 0; n < comma; ++n) {
        if (line[n] < '0' || line[n] > '9')
            return false;
    }
    count = std::strtol(line.substr(0, comma).c_str(), nullptr, 10);
    path = line.substr(comma + 1);
    return count >= 0 && isAbsolutePath(path);
}

} // namespace

Uninstaller::Uninstaller(std::string folder, std::string programPath, bool silent)
    : m_folder(std::move(folder)), m_programPath(std::move(programPath)), m_silent(silent)
{
    m_longFolder = longPathForm(m_folder);
    m_longProgram = longPathForm(m_programPath);
}

Uninstaller::~Uninstaller() = default;

int Uninstaller::run()
{
    if (!lock()) {
        showBox("The removal of the product in " + m_folder +
                    " is already running.\r\n\r\nWait until it has finished; nothing was changed here.",
                MB_ICONINFORMATION);
        return AlreadyRunning;
    }
    if (!readLog()) {
        unlock();
        return NoLog;
    }
    if (!m_silent && !confirm()) {
        unlock();
        return Declined;
    }
    runBeforeUninstall();
    finishPendingCounts();
    removeRegistryKeys();
    removeSharedFiles(SetupLogText::SharedFiles);
    removeSharedFiles(SetupLogText::StdFiles);
    removeApplicationFiles();
    removeFolders(SetupLogText::AppFolders);
    removeFolders(SetupLogText::AppDir);
    if (finish())
        removeProgram();
    return report();
}

// An exclusively opened file in the installation folder: a second removal of the same
// installation cannot open it, by whatever path it was started; a killed one leaves it behind
// unopened, and the next run takes it over.
bool Uninstaller::lock()
{
    m_lock.reset(CreateFileA((m_folder + "\\" + lockName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (m_lock.valid())
        return true;
    // Any other failure (a folder that cannot be written) leaves the removal unguarded; it then
    // cannot record its progress either, and takes no step that changes shared state.
    DWORD error = GetLastError();
    return error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION;
}

void Uninstaller::unlock()
{
    if (!m_lock.valid())
        return;
    m_lock.reset();
    DeleteFileA((m_folder + "\\" + lockName).c_str());
}

// setup.log is replaced through setup.new; a run killed after removing the old log and before
// renaming the new one leaves only setup.new, which is whole (it was flushed first).
bool Uninstaller::readLog()
{
    std::string path = m_folder + "\\setup.log";
    std::string text, problem;
    bool found = false;
    bool read = readWholeFile(path, text, found, largestLog);
    if (!read && !found)
        read = readWholeFile(m_folder + "\\" + newLogName, text, found, largestLog);
    DWORD error = GetLastError();
    if (!read) {
        std::string why =
            error == ERROR_FILE_TOO_LARGE ? " is too large to be an installation log." : " cannot be read.";
        showBox(found ? "The installation log " + path + why + "\r\n\r\nNothing was removed."
                      : "The installation log " + path +
                            " was not found, so it is not known what to remove.\r\n\r\nNothing was removed.",
                MB_ICONERROR);
        return false;
    }
    if (!m_log.parse(text, problem)) {
        showBox("The installation log " + path + " is damaged: " + problem + ".\r\n\r\nNothing was removed.",
                MB_ICONERROR);
        return false;
    }
    for (const std::string& line : m_log.lines(SetupLogText::RegEntry)) {
        KeyLine key;
        if (splitKeyLine(line, key))
            m_loggedKeys.push_back(key);
    }
    for (const std::string& line : m_log.lines(SetupLogText::AppFiles)) {
        m_programListed = m_programListed || isProgram(line);
        m_logListed = m_logListed || isOwnLog(line);
    }
    return true;
}

bool Uninstaller::saveLog()
{
    std::string path = m_folder + "\\setup.log";
    std::string newPath = m_folder + "\\" + newLogName;
    if (!writeFlushed(newPath, m_log.text()))
        return false;
    if (MoveFileExA(newPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // Windows 95, 98 and ME have no MoveFileExA.
    return deleteFile(path) && MoveFileA(newPath.c_str(), path.c_str());
}

// The dialog lines: the first is the box's caption, the others its text, each on a line of
// its own; without any, a plain question is asked.
bool Uninstaller::confirm()
{
    std::string body;
    std::size_t last = 0;
    for (std::size_t n = 1; n < SetupLogText::DialogLineCount; ++n) {
        if (!m_log.dialogLine(n).empty())
            last = n;
    }
    for (std::size_t n = 1; n <= last; ++n)
        body += (n > 1 ? "\r\n" : "") + shown(m_log.dialogLine(n));
    if (body.empty())
        body = "Do you want to remove " + shown(m_log.productName()) + " and all of its components?";
    std::string text = shown(m_log.productName()) + "\r\n\r\n" + body;
    return MessageBoxA(nullptr, text.c_str(), caption().c_str(), MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) ==
           IDYES;
}

std::string Uninstaller::caption() const
{
    const std::string& first = m_log.dialogLine(0);
    if (!first.empty())
        return shown(first);
    return m_log.productName().empty() ? "Uninstall" : shown(m_log.productName()) + " Uninstall";
}

// The program may use the files about to go, so it is always waited for. Its line leaves the
// log on disk before it starts: a removal killed meanwhile and started again does not run it a
// second time. Should the log not be written, it is not run, and the removal cannot finish.
void Uninstaller::runBeforeUninstall()
{
    std::string command = m_log.beforeUninstall();
    if (command.empty())
        return;
    std::vector<std::string>& runApps = m_log.lines(SetupLogText::RunApps);
    auto line = std::find(runApps.begin(), runApps.end(), SetupLogText::beforeUninstallLine(command));
    if (line == runApps.end())
        return;
    std::string taken = *line;
    runApps.erase(line);
    if (!saveLog()) {
        m_log.lines(SetupLogText::RunApps).push_back(taken);
        m_failed.push_back(taken);
        return;
    }
    ProgramRecord program = ProgramRecord::parse(command);
    program.noWait = 0;
    if (!program.program.empty())
        runProgram(program);
}

// Counts a killed removal was lowering: each is lowered only if it still holds the number
// read before, and its file goes once nobody counts it.
void Uninstaller::finishPendingCounts()
{
    std::vector<std::string> pending;
    pending.swap(m_log.lines(SetupLogText::Removing));
    for (const std::string& line : pending)
        lowerCount(line);
}

// Lowers the count of a REMOVING line and deletes its file at 0. What stays goes back to
// REMOVING: the line itself when the count could not be written, "0,path" when the file is in
// use (the count is done; the next run deletes the file if nobody counts it by then).
void Uninstaller::lowerCount(const std::string& pendingLine)
{
    long before = 0;
    std::string path;
    if (!splitPending(pendingLine, before, path)) {
        skip(pendingLine);
        return;
    }
    std::vector<std::string>& pending = m_log.lines(SetupLogText::Removing);
    long count = SharedFileHandler::readCount(path);
    if (count == before && before > 0) {
        if (!SharedFileHandler::writeCount(path, static_cast<std::int32_t>(before - 1))) {
            m_failed.push_back(path);
            pending.push_back(pendingLine);
            return;
        }
        count = before - 1;
    }
    if (count != 0 || deleteFile(path))
        return;
    m_failed.push_back(path);
    pending.push_back("0," + path);
}

void Uninstaller::skip(const std::string& line)
{
    m_held.push_back("Skipped log line: " + shown(line));
}

bool Uninstaller::isProgram(const std::string& line) const
{
    return isAbsolutePath(line) && samePath(longPathForm(line), m_longProgram);
}

bool Uninstaller::isOwnLog(const std::string& line) const
{
    return isAbsolutePath(line) && samePath(longPathForm(line), m_longFolder + "\\setup.log");
}

// The product's entry in Add/Remove Programs goes last: while it is there the removal can be
// started again to finish what stayed.
bool Uninstaller::isUninstallEntry(const std::string& line) const
{
    KeyLine key;
    std::string prefix = std::string(uninstallKey) + "\\";
    return splitKeyLine(line, key) && key.root == "HKLM" && key.subkey.size() > prefix.size() &&
           samePath(key.subkey.substr(0, prefix.size()), prefix) &&
           key.subkey.find('\\', prefix.size()) == std::string::npos;
}

void Uninstaller::removeRegistryKeys()
{
    const std::vector<std::string> lines = m_log.lines(SetupLogText::RegEntry);
    std::vector<std::string>& left = m_log.lines(SetupLogText::RegEntry);
    left.clear();
    for (const std::string& line : lines) {
        if (isUninstallEntry(line)) {
            left.push_back(line);
            continue;
        }
        if (removeKey(line) != KeyGone)
            left.push_back(line);
    }
    removeInstallerKeys(lines);
}

// A logged key goes with the keys below it only when each of them holds no value and lies on
// the way to a logged key: an installation makes Class\shell\open\command and logs Class and
// the command key, not shell and shell\open. Any other key below is not the product's, and the
// logged key stays for it.
Uninstaller::KeyResult Uninstaller::removeKey(const std::string& line)
{
    KeyLine key;
    HKEY root = nullptr;
    if (splitKeyLine(line, key))
        root = RegistryHandler::rootKey(key.root);
    if (root == nullptr || !plainSubkey(key.subkey)) {
        skip(line);
        return KeyGone;
    }
    UniqueHKey opened;
    LONG result = RegOpenKeyExA(root, key.subkey.c_str(), 0, KEY_READ, opened.put());
    if (keyMissing(result))
        return KeyGone;
    if (result != ERROR_SUCCESS) {
        m_failed.push_back(line);
        return KeyFailed;
    }
    opened.reset();
    // The UserData keys of a company and of a product are logged by every installation of
    // theirs, and stay for the others below them without a word; any other key that stays for
    // what is below it is reported.
    if (!removableBelow(root, key.root, key.subkey)) {
        if (!(key.root == "HKLM" && pathInside(key.subkey, RegistryHandler::userDataKey)))
            m_held.push_back(line);
        return KeyHeld;
    }
    if (deleteEmptyTree(root, key.subkey))
        return KeyGone;
    m_failed.push_back(line);
    return KeyFailed;
}

bool Uninstaller::removableBelow(HKEY root, const std::string& rootText, const std::string& subkey) const
{
    UniqueHKey key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return false;
    std::vector<std::string> names = subkeyNames(key.get());
    key.reset();
    for (const std::string& name : names) {
        std::string below = subkey + "\\" + name;
        bool onTheWay = false;
        for (const KeyLine& logged : m_loggedKeys) {
            if (logged.root == rootText && (samePath(logged.subkey, below) || pathInside(logged.subkey, below)))
                onTheWay = true;
        }
        if (!onTheWay || !keyIsEmptyOfValues(root, below) || !removableBelow(root, rootText, below))
            return false;
    }
    return true;
}

// The installer makes the keys above a product's UserData key without logging them; they go
// with the last product recorded there.
void Uninstaller::removeInstallerKeys(const std::vector<std::string>& logged)
{
    static const char* const keys[] = {
        RegistryHandler::userDataKey,
        "SOFTWARE\\Ostrel\\Stowpack",
        "SOFTWARE\\Ostrel",
    };
    bool recorded = false;
    for (const std::string& line : logged) {
        KeyLine key;
        if (splitKeyLine(line, key) && key.root == "HKLM" && pathInside(key.subkey, keys[0]))
            recorded = true;
    }
    for (const char* key : keys) {
        if (!recorded || !keyIsEmpty(HKEY_LOCAL_MACHINE, key))
            return;
        if (!deleteKey(HKEY_LOCAL_MACHINE, key)) {
            m_held.push_back(std::string("HKLM,") + key);
            return;
        }
    }
}

// The walk both file lists share: a line that is no plain path is skipped; removed gets each
// other line and says whether it went. The list then holds the lines that stayed.
void Uninstaller::removeFiles(SetupLogText::Section section, const FileStep& removed)
{
    const std::vector<std::string> lines = m_log.lines(section);
    std::vector<std::string> kept;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (!isAbsolutePath(lines[n]))
            skip(lines[n]);
        else if (!removed(FileLine{lines, n, kept}))
            kept.push_back(lines[n]);
    }
    m_log.lines(section) = kept;
}

// Puts the log on disk as it is before a step on the line that changes shared state: the
// section holds the lines kept so far and those from `from` on. When it cannot be written the
// step is not taken: the line is counted as failed, and a library taken for it is listed again.
bool Uninstaller::recordBefore(SetupLogText::Section section, const FileLine& file, std::size_t from, bool library)
{
    std::vector<std::string>& current = m_log.lines(section);
    current.assign(file.kept.begin(), file.kept.end());
    current.insert(current.end(), file.lines.begin() + static_cast<std::ptrdiff_t>(from), file.lines.end());
    if (saveLog())
        return true;
    if (library)
        m_log.lines(SetupLogText::RegDlls).push_back(file.text());
    m_failed.push_back(file.text());
    return false;
}

void Uninstaller::removeSharedFiles(SetupLogText::Section section)
{
    removeFiles(section, [this, section](const FileLine& file) {
        const std::string& line = file.text();
        // A file nobody counts, or that this installation did not count, stays as it is.
        long count = SharedFileHandler::readCount(line);
        if (count < 0 || !m_log.counted(line))
            return true;
        // On disk before the count changes: the line moves to REMOVING with the count read
        // now, and a library about to be unregistered leaves REGDLLS.
        bool unregister = count <= 1 && takeLibrary(line);
        std::string pending = std::to_string(count) + "," + line;
        std::vector<std::string>& removing = m_log.lines(SetupLogText::Removing);
        removing.push_back(pending);
        bool recorded = recordBefore(section, file, file.n + 1, unregister);
        removing.pop_back();
        if (!recorded)
            return false;
        if (unregister)
            selfUnregister(line);
        lowerCount(pending);
        return true;
    });
}

void Uninstaller::removeApplicationFiles()
{
    removeFiles(SetupLogText::AppFiles, [this](const FileLine& file) {
        const std::string& line = file.text();
        if (isProgram(line) || isOwnLog(line))
            return false;
        if (takeLibrary(line)) {
            if (!recordBefore(SetupLogText::AppFiles, file, file.n, true))
                return false;
            selfUnregister(line);
        }
        if (deleteFile(line))
            return true;
        m_failed.push_back(line);
        return false;
    });
}

void Uninstaller::removeFolders(SetupLogText::Section section)
{
    std::vector<std::string> lines = m_log.lines(section);
    std::vector<std::string>& left = m_log.lines(section);
    left.clear();
    for (const std::string& line : lines) {
        if (!isAbsolutePath(line)) {
            skip(line);
            continue;
        }
        if (RemoveDirectoryA(line.c_str()) || !exists(line))
            continue;
        left.push_back(line);
        if (goesLast(line))
            m_lastFolders.push_back(line);
        else if (!holdsFailed(line))
            m_held.push_back(line);
    }
}

// True when the folder stays for an item of the product's that could not go.
bool Uninstaller::holdsFailed(const std::string& folder) const
{
    for (const std::string& item : m_failed) {
        if (pathInside(item, folder))
            return true;
    }
    return false;
}

// True for the installation folder, or a folder on the way to it, when it holds nothing but
// the way down and the files that go last.
bool Uninstaller::goesLast(const std::string& folder) const
{
    std::string longFolder = longPathForm(folder);
    bool own = samePath(longFolder, m_longFolder);
    if (!own && !pathInside(m_longFolder, longFolder))
        return false;
    std::vector<WIN32_FIND_DATAA> entries;
    if (!folderEntries(folder, entries))
        return false;
    std::string next;
    if (!own) {
        std::size_t end = m_longFolder.find('\\', longFolder.size() + 1);
        next = m_longFolder.substr(longFolder.size() + 1,
                                   end == std::string::npos ? std::string::npos : end - longFolder.size() - 1);
    }
    for (const WIN32_FIND_DATAA& entry : entries) {
        bool last = own ? named(entry, lockName) || named(entry, newLogName) ||
                              (m_logListed && named(entry, "setup.log")) ||
                              (m_programListed && named(entry, fileName(m_longProgram)))
                        : named(entry, next);
        if (!last)
            return false;
    }
    return true;
}

// With nothing of the product's left behind, the Uninstall entry goes; otherwise setup.log
// is written back with what stayed, and this program and the entry stay with it so that the
// removal can be finished. False when the removal must be finished later.
bool Uninstaller::finish()
{
    if (m_failed.empty()) {
        std::vector<std::string> entries = m_log.lines(SetupLogText::RegEntry);
        std::vector<std::string>& left = m_log.lines(SetupLogText::RegEntry);
        left.clear();
        for (const std::string& line : entries) {
            KeyResult result = removeKey(line);
            if (result != KeyGone)
                left.push_back(line);
        }
    }
    if (!m_failed.empty()) {
        if (!saveLog())
            m_held.push_back(m_folder + "\\setup.log");
        unlock();
        return false;
    }
    return true;
}

// setup.log goes only after the copy that removes this program has started: a removal killed
// before then is started again from the log, and once the copy runs it finishes the job
// whether this process ends or is killed. The copy deletes the log after the program, so a log
// is never gone while the program that reads it stays.
void Uninstaller::removeProgram()
{
    std::string log = m_folder + "\\setup.log";
    std::vector<std::string> files;
    if (m_logListed)
        files.push_back(log);
    files.push_back(m_folder + "\\" + newLogName);
    if (m_programListed) {
        // The lock stays held until this process ends; the copy deletes it then.
        files.push_back(m_folder + "\\" + lockName);
        if (startSelfRemoval(m_programPath, files, m_lastFolders))
            return;
        unlock();
        m_held.push_back(m_programPath);
        if (m_logListed)
            m_held.push_back(log);
        m_held.insert(m_held.end(), m_lastFolders.begin(), m_lastFolders.end());
        return;
    }
    if (m_logListed && !deleteFile(log))
        m_held.push_back(log);
    deleteFile(m_folder + "\\" + newLogName);
    unlock();
    for (const std::string& folder : m_lastFolders) {
        if (!RemoveDirectoryA(folder.c_str()))
            m_held.push_back(folder);
    }
}

// Each library is unregistered once: its REGDLLS line leaves the log, and the log is written,
// before DllUnregisterServer is called. True when the library was listed.
bool Uninstaller::takeLibrary(const std::string& path)
{
    std::vector<std::string>& libraries = m_log.lines(SetupLogText::RegDlls);
    bool listed = false;
    for (std::size_t n = libraries.size(); n-- > 0;) {
        if (samePath(libraries[n], path)) {
            libraries.erase(libraries.begin() + n);
            listed = true;
        }
    }
    return listed;
}

int Uninstaller::report()
{
    std::string product = shown(m_log.productName());
    if (m_failed.empty() && m_held.empty()) {
        showBox(product + " was removed from this computer.", MB_ICONINFORMATION);
        return Removed;
    }
    auto list = [](const std::vector<std::string>& items) {
        std::string text;
        for (std::size_t n = 0; n < items.size() && n < listedItems; ++n)
            text += "\r\n" + items[n];
        if (items.size() > listedItems)
            text += "\r\n... and " + std::to_string(items.size() - listedItems) + " more";
        return text;
    };
    std::string text;
    if (!m_failed.empty()) {
        text = product + " was not removed completely. These items are in use or could not be removed:\r\n" +
               list(m_failed) +
               "\r\n\r\nThe uninstaller and its log were kept: close the programs that use these items and "
               "start the removal again to finish it.";
        if (!m_held.empty())
            text += "\r\n\r\nThese items stay because they hold what is not the product's:\r\n" + list(m_held);
    } else {
        text = product + " was removed, but these items could not be:\r\n" + list(m_held);
    }
    showBox(text, MB_ICONWARNING);
    return PartlyRemoved;
}

void Uninstaller::showBox(const std::string& text, unsigned type)
{
    if (!m_silent)
        MessageBoxA(nullptr, text.c_str(), caption().c_str(), MB_OK | MB_SETFOREGROUND | type);
}
