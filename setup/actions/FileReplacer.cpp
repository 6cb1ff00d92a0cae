// FileReplacer: copying over installed files, and replacements left to the next restart.
#include "FileReplacer.h"

#include <windows.h>

#include "InstallJournal.h"
#include "InstallJournalText.h"
#include "RestartList.h"
#include "WindowsVersion.h"

namespace {

bool copyOver(const std::string& source, const std::string& target, DWORD& error)
{
    if (CopyFileA(source.c_str(), target.c_str(), FALSE))
        return true;
    error = GetLastError();
    return false;
}

} // namespace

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
        std::string shortTarget = restartList::shortPath(target);
        std::string shortSource = restartList::shortPath(source);
        journal::beforeWinInit(shortTarget, shortSource);
        m_sourceInUse = restartList::addWinInitRename(shortTarget, shortSource);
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
            restartList::schedule(backup);
            return true;
        }
        // Without the old file put back, the target would be missing until the restart, or
        // for good under the backup name should the restart's move fail.
        MoveFileExA(backup.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED);
    }
    journal::beforePending(source, target);
    m_sourceInUse = restartList::schedule(source, target).scheduled();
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
