// FileHandler: the records of APPLICATION_FILES, SHARED_FILES and SYSTEM_FILES.
#pragma once

#include <windows.h>

#include <string>

#include "FileReplacer.h"
#include "PackageArchive.h"
#include "RecordFields.h"
#include "RecordHandler.h"

class ErrorLog;
class InstallLog;
class InstallProgress;

class FileHandler : public RecordHandler {
public:
    // Opens "setup.zip" of the current folder; throws FileException ("setup.zip", "File not
    // found") when it cannot. Each file's path is shown as the status of progress, which may be
    // null. Nothing is owned.
    FileHandler(InstallLog* log, InstallProgress* progress, ErrorLog* errors = nullptr);
    // For undo only: no package, no log.
    FileHandler();
    // Closes the package.
    ~FileHandler() override;

    // "description,entry,target[,flags[,rule]]": installs one file by its replace rule.
    using RecordHandler::apply;
    void apply(RecordFields fields) override;
    // An APPFILES line: deletes the file.
    void undo(const std::string& logLine) override;

    // Creates path with every missing parent. logEach: log each folder created, parents
    // first (folder records); otherwise only the whole path when its own creation worked.
    // Returns the error of creating the whole path (0 when it was created).
    unsigned long createFolders(const std::string& path, bool logEach);

    InstallLog* log() const { return m_log; }
    FileReplacer& replacer() { return m_replacer; }
    bool rebootNeeded() const { return m_replacer.rebootNeeded(); }

private:
    // What a record did to its target.
    enum class Outcome { Failed, Written, Kept };
    Outcome install(const std::string& entryName, const std::string& targetPath, std::int32_t rule);
    Outcome compareAndReplace(const std::string& entryName, const std::string& targetPath, std::int32_t rule);
    Outcome replaceWhole(const std::string& entryName, const std::string& targetPath);
    void logFile(const FileRecord& file, Outcome outcome);
    void logFolder(const std::string& path);

    PackageArchive m_package;
    InstallLog* m_log;
    InstallProgress* m_progress;
    ErrorLog* m_errors = nullptr;
    FileReplacer m_replacer;
    // Whether the record in hand created its target.
    bool m_created = false;
};

// Decides rules 1 to 6 for an installed and a packaged file; exposed for the tests.
bool packagedFileWins(const std::string& installed, const std::string& packaged, std::int32_t rule);
