// FileHandler: folders with their parents, one file record by its replace rule, and its flags.
#include "FileHandler.h"

#include "ErrorLog.h"
#include "FileVersionInfo.h"
#include "Handles.h"
#include "InstallJournal.h"
#include "InstallLog.h"
#include "InstallProgress.h"
#include "ProgramRunner.h"
#include "RecordFields.h"
#include "SetupExceptions.h"
#include "SharedFileHandler.h"

namespace {

const std::size_t maxPathLength = 259;

unsigned long createOne(const std::string& path)
{
    // The journal's folder, made before any record, counts as made by the record that asks first.
    if (journal::claimFolder(path))
        return 0;
    journal::beforeFolder(path);
    return CreateDirectoryA(path.c_str(), nullptr) ? 0 : GetLastError();
}

bool readLastWriteTime(const std::string& path, ULARGE_INTEGER& time)
{
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr));
    if (!file.valid())
        return false;
    FILETIME written;
    bool read = GetFileTime(file.get(), nullptr, nullptr, &written) != FALSE;
    time.LowPart = written.dwLowDateTime;
    time.HighPart = written.dwHighDateTime;
    return read;
}

bool fileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

bool packagedFileWins(const std::string& installed, const std::string& packaged, std::int32_t rule)
{
    if (rule == 1 || rule == 2 || rule == 5 || rule == 6) {
        FileVersionInfo old(installed);
        FileVersionInfo fresh(packaged);
        if (old.valid() && fresh.valid()) {
            std::uint64_t oldVersion = (std::uint64_t(old.fileVersionHigh()) << 32) | old.fileVersionLow();
            std::uint64_t newVersion = (std::uint64_t(fresh.fileVersionHigh()) << 32) | fresh.fileVersionLow();
            bool orEqual = rule == 1 || rule == 5;
            if (orEqual ? newVersion >= oldVersion : newVersion > oldVersion)
                return true;
        }
    }
    if (rule >= 3 && rule <= 6) {
        ULARGE_INTEGER oldTime, newTime;
        if (readLastWriteTime(installed, oldTime) && readLastWriteTime(packaged, newTime)) {
            bool orEqual = rule == 3 || rule == 5;
            return orEqual ? newTime.QuadPart >= oldTime.QuadPart : newTime.QuadPart > oldTime.QuadPart;
        }
    }
    return false;
}

FileHandler::FileHandler(InstallLog* log, InstallProgress* progress, ErrorLog* errors)
    : m_log(log), m_progress(progress), m_errors(errors)
{
    if (!m_package.open("setup.zip"))
        throw FileException("setup.zip", FileNotFound);
}

FileHandler::FileHandler() : m_log(nullptr), m_progress(nullptr)
{
}

FileHandler::~FileHandler()
{
    m_package.close();
}

void FileHandler::logFolder(const std::string& path)
{
    if (m_log != nullptr)
        m_log->addEntry(InstallLog::Folder, path);
}

unsigned long FileHandler::createFolders(const std::string& folder, bool logEach)
{
    if (folder.size() > maxPathLength)
        return ERROR_FILENAME_EXCED_RANGE;
    std::string path = folder;
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    // While folders made for the journal wait to be claimed, they are made on the way as if
    // they did not exist yet.
    unsigned long error = journal::claimableOnWay(path) ? ERROR_PATH_NOT_FOUND : createOne(path);
    if (error == 0) {
        logFolder(path);
        return 0;
    }
    // Server and share of a network path are never created; a local path starts at its root.
    std::size_t from;
    if (path.compare(0, 2, "\\\\") == 0) {
        std::size_t third = path.find('\\', 2);
        std::size_t fourth = third == std::string::npos ? third : path.find('\\', third + 1);
        if (fourth == std::string::npos)
            return error;
        from = fourth + 1;
    } else {
        std::size_t first = path.find('\\');
        if (first == std::string::npos)
            return error;
        from = first + 1;
    }
    for (std::size_t slash = path.find('\\', from); slash != std::string::npos; slash = path.find('\\', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (createOne(prefix) == 0 && logEach)
            logFolder(prefix);
    }
    error = createOne(path);
    if (error == 0)
        logFolder(path);
    return error;
}

void FileHandler::apply(RecordFields fields)
{
    FileRecord file = FileRecord::parse(std::move(fields));
    // Paths hold at most 259 characters on every Windows the product runs on; Wine takes
    // longer ones, which would install files no Windows could remove.
    if (!file.valid || file.targetPath.size() > maxPathLength)
        return;
    std::size_t slash = file.targetPath.rfind('\\');
    if (m_progress != nullptr)
        m_progress->setStatus(file.targetPath.c_str());
    if (slash == std::string::npos)
        return;
    unsigned long error = createFolders(file.targetPath.substr(0, slash), false);
    if (error != 0 && error != ERROR_ALREADY_EXISTS)
        return;
    Outcome outcome = install(file.entryName, file.targetPath, file.rule);
    if (outcome != Outcome::Failed)
        logFile(file, outcome);
}

void FileHandler::logFile(const FileRecord& file, Outcome outcome)
{
    const std::string& path = file.targetPath;
    bool logged = (file.flags & FileRecord::NotLogged) == 0;
    bool counted = (file.flags & FileRecord::CountShared) != 0;
    bool sharedList = m_log != nullptr && m_log->listType() != InstallLog::Application;
    bool earlier = m_log != nullptr && m_log->listedEarlier(InstallLog::File, path);
    // A file that was there before and stays as it was belongs to the user or to another
    // product: its removal is not this product's to make. Only a library that others count
    // already is counted, and so logged, as one more user of it.
    if (outcome == Outcome::Kept && !earlier && !(counted && SharedFileHandler::readCount(path) > 0)) {
        logged = false;
        counted = false;
    }
    // The earlier run of a reinstallation counted the file already: one product, one count.
    bool countedEarlier = earlier && sharedList && !m_log->listedEarlierUncounted(path);
    if (logged && m_log != nullptr) {
        m_log->addEntry(InstallLog::File, path);
        // The removal takes one off the count of every shared line; a file this product did not
        // count but others do is marked so that their count stays theirs. A file nobody counts
        // needs no mark: without a count the removal leaves it alone anyway.
        if (sharedList && (counted || countedEarlier))
            m_log->removeUncounted(path);
        else if (sharedList && (m_log->listedEarlierUncounted(path) || SharedFileHandler::readCount(path) >= 0))
            m_log->addUncounted(path);
    }
    if (counted && !countedEarlier)
        SharedFileHandler::increaseCount(path);
    bool registering = (file.flags & FileRecord::SelfRegister) != 0;
    // A library that was there before stays registered after a rollback, as it was.
    if (registering && m_created)
        journal::beforeRegister(path);
    if (registering && selfRegister(path) && logged && m_log != nullptr)
        m_log->addEntry(InstallLog::SelfRegistered, path);
}

FileHandler::Outcome FileHandler::install(const std::string& entryName, const std::string& targetPath,
                                          std::int32_t rule)
{
    m_created = !fileExists(targetPath);
    if (m_created) {
        journal::beforeWrite(targetPath);
        if (m_package.extractTo(entryName, targetPath))
            return Outcome::Written;
        // A damaged entry or a full disk leaves a cut or corrupt file behind, which setup.log
        // would never name and so no removal would take away.
        DeleteFileA(targetPath.c_str());
        return Outcome::Failed;
    }
    if (rule == 0)
        return replaceWhole(entryName, targetPath);
    if (rule >= 1 && rule <= 6)
        return compareAndReplace(entryName, targetPath, rule);
    // Unknown rules keep what is installed, and the record counts as done.
    return Outcome::Kept;
}

FileHandler::Outcome FileHandler::replaceWhole(const std::string& entryName, const std::string& targetPath)
{
    // Kept aside before anything of it changes, its attributes too.
    journal::beforeWrite(targetPath);
    DWORD attributes = GetFileAttributesA(targetPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesA(targetPath.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    // A target that another program holds cannot be written: the record is skipped, as an
    // extraction straight over it would have been.
    if (!UniqueFile(CreateFileA(targetPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)).valid()) {
        journal::dropBackup(targetPath);
        return Outcome::Failed;
    }
    // The new file is made whole beside the old one and only then put in its place: a damaged
    // entry or a full disk must not leave the user's file cut or mixed.
    std::string folder = targetPath.substr(0, targetPath.rfind('\\'));
    char fresh[MAX_PATH] = {};
    char aside[MAX_PATH] = {};
    if (GetTempFileNameA(folder.c_str(), "tmp", 0, fresh) == 0)
        return Outcome::Failed;
    journal::created(fresh);
    if (!m_package.extractTo(entryName, fresh)) {
        DeleteFileA(fresh);
        if (m_errors != nullptr)
            m_errors->add("Cannot replace file:" + targetPath);
        return Outcome::Failed;
    }
    bool placed = false;
    bool asideNamed = GetTempFileNameA(folder.c_str(), "tmp", 0, aside) != 0;
    if (asideNamed)
        journal::created(aside);
    if (asideNamed && DeleteFileA(aside) && MoveFileA(targetPath.c_str(), aside)) {
        placed = MoveFileA(fresh, targetPath.c_str()) != FALSE;
        if (!placed)
            MoveFileA(aside, targetPath.c_str());
    }
    if (!placed) {
        DeleteFileA(fresh);
        if (m_errors != nullptr)
            m_errors->add("Cannot replace file:" + targetPath);
        return Outcome::Failed;
    }
    DeleteFileA(aside);
    // The old file's attributes stay, as they did when the entry was written over it.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(targetPath.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return Outcome::Written;
}

FileHandler::Outcome FileHandler::compareAndReplace(const std::string& entryName, const std::string& targetPath,
                                                    std::int32_t rule)
{
    std::optional<std::string> packaged = m_package.extractToTemp(entryName);
    if (!packaged)
        return Outcome::Failed;
    journal::created(*packaged);
    bool inUse = false;
    Outcome outcome = Outcome::Kept;
    if (packagedFileWins(targetPath, *packaged, rule)) {
        journal::beforeWrite(targetPath);
        if (m_replacer.replace(*packaged, targetPath))
            outcome = Outcome::Written;
        inUse = m_replacer.sourceInUse();
        // The file in use stays as it was until the restart, or was moved aside whole: the
        // copy made for the journal is not needed to put it back, and could not be moved
        // over a file a program holds.
        if (m_replacer.targetWasInUse())
            journal::dropBackup(targetPath);
    }
    if (!inUse)
        DeleteFileA(packaged->c_str());
    return outcome;
}

void FileHandler::undo(const std::string& logLine)
{
    DeleteFileA(logLine.c_str());
}
