// FileReplacer: copying over installed files, and replacements left to the next restart.
#include "FileReplacer.h"

#include <windows.h>

#include <cstring>

#include "InstallJournal.h"
#include "InstallJournalText.h"
#include "WindowsVersion.h"

namespace {

const char renameHeader[] = "[Rename]\r\n";
const std::size_t renameHeaderLength = sizeof renameHeader - 1;

bool copyOver(const std::string& source, const std::string& target, DWORD& error)
{
    if (CopyFileA(source.c_str(), target.c_str(), FALSE))
        return true;
    error = GetLastError();
    return false;
}

} // namespace

std::string FileReplacer::shortPath(const std::string& path)
{
    char buffer[MAX_PATH] = {};
    DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? path : std::string(buffer, length);
}

bool FileReplacer::replace(const std::string& source, const std::string& target)
{
    m_sourceInUse = false;
    m_targetInUse = false;
    DWORD error = 0;
    if (copyOver(source, target, error))
        return true;
    // A file held open by a running program reports a sharing violation on the NT family;
    // it is the very case the restart replacement exists for.
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
        return false;
    DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesA(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (copyOver(source, target, error))
        return true;
    WindowsVersion version = WindowsVersion::query();
    if (version.isNT()) {
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
            return false;
        m_rebootNeeded = true;
        m_targetInUse = true;
        return replaceInUseNT(source, target);
    }
    if (version.is9x()) {
        m_rebootNeeded = true;
        m_targetInUse = true;
        // WinInit.Ini is processed before long file names exist: both paths in their 8.3 form.
        std::string shortTarget = shortPath(target);
        std::string shortSource = shortPath(source);
        journal::beforeWinInit(shortTarget, shortSource);
        m_sourceInUse = addWinInitRename(shortTarget, shortSource);
        return m_sourceInUse;
    }
    return false;
}

bool FileReplacer::replaceInUseNT(const std::string& source, const std::string& target)
{
    std::string backup = backupName(target);
    journal::beforeMoveAside(target, backup);
    if (MoveFileExA(target.c_str(), backup.c_str(), MOVEFILE_COPY_ALLOWED)) {
        if (CopyFileA(source.c_str(), target.c_str(), TRUE)) {
            // A backup left behind is only a leftover: the new file is in place.
            journal::beforePending(backup, std::string());
            MoveFileExA(backup.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
            return true;
        }
        // Without the old file put back, the target would be missing until the restart, or
        // for good under the backup name should the restart's move fail.
        MoveFileExA(backup.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED);
    }
    // Without REPLACE_EXISTING the move at the restart would fail on the target still there.
    journal::beforePending(source, target);
    m_sourceInUse =
        MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != FALSE;
    return m_sourceInUse;
}

std::string FileReplacer::backupCandidate(const std::string& target, int n)
{
    return restartBackupName(target, n);
}

std::string FileReplacer::backupName(const std::string& target)
{
    // Backups are numbered 001 to 998; when all are taken, the last one is used again.
    const int lastBackup = 998;
    for (int n = 1; n <= lastBackup; ++n) {
        std::string candidate = backupCandidate(target, n);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(candidate.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return candidate;
        FindClose(search);
    }
    return backupCandidate(target, lastBackup);
}

bool FileReplacer::addWinInitRename(const std::string& target, const std::string& source)
{
    std::string line = target + "=" + source + "\r\n";
    char windows[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    std::string path = std::string(windows) + "\\WinInit.Ini";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD size = GetFileSize(file, nullptr);
    DWORD mapSize = size + static_cast<DWORD>(line.size() + renameHeaderLength);
    bool done = false;
    DWORD newSize = 0;
    HANDLE mapping =
        size == INVALID_FILE_SIZE ? nullptr : CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, mapSize, nullptr);
    if (mapping != nullptr) {
        char* text = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, mapSize));
        if (text != nullptr) {
            // The mapped text has no terminating zero: the search stays inside the old size.
            std::size_t at = std::string::npos;
            for (std::size_t i = 0; i + renameHeaderLength <= size; ++i)
                if (std::memcmp(text + i, renameHeader, renameHeaderLength) == 0) {
                    at = i;
                    break;
                }
            std::size_t insert;
            if (at != std::string::npos) {
                insert = at + renameHeaderLength;
                std::memmove(text + insert + line.size(), text + insert, size - insert);
                newSize = size + static_cast<DWORD>(line.size());
            } else {
                std::memcpy(text + size, renameHeader, renameHeaderLength);
                insert = size + renameHeaderLength;
                newSize = mapSize;
            }
            std::memcpy(text + insert, line.data(), line.size());
            done = UnmapViewOfFile(text) != FALSE;
        }
        CloseHandle(mapping);
    }
    // The mapping made the file mapSize long; it ends where its text ends.
    if (mapping != nullptr) {
        SetFilePointer(file, static_cast<LONG>(done ? newSize : size), nullptr, FILE_BEGIN);
        SetEndOfFile(file);
    }
    CloseHandle(file);
    return done;
}
