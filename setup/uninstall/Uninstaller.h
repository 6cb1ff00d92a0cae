// Uninstaller: removes an installed product with the help of the setup.log beside the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Handles.h"
#include "SetupLogText.h"

class Uninstaller {
public:
    enum ExitCode { Removed = 0, PartlyRemoved = 1, NoLog = 2, Declined = 3, AlreadyRunning = 4 };

    // folder: where setup.log lies; programPath: this program, which goes last if it is listed.
    Uninstaller(std::string folder, std::string programPath, bool silent);
    ~Uninstaller();

    // Asks (unless silent), removes, reports (unless silent) and returns the exit code.
    int run();

private:
    enum KeyResult { KeyGone, KeyHeld, KeyFailed };

    bool lock();
    void unlock();
    bool readLog();
    bool saveLog();
    bool confirm();
    void runBeforeUninstall();
    void finishPendingCounts();
    void removeRegistryKeys();
    KeyResult removeKey(const std::string& line);
    bool removableBelow(HKEY root, const std::string& rootText, const std::string& subkey) const;
    void removeInstallerKeys(const std::vector<std::string>& logged);
    // A line of a file list on the walk: the lines walked, its index, the lines kept before it.
    struct FileLine {
        const std::vector<std::string>& lines;
        std::size_t n;
        const std::vector<std::string>& kept;
        const std::string& text() const { return lines[n]; }
    };
    // True when the line's file went (or is no longer the list's to keep).
    using FileStep = std::function<bool(const FileLine&)>;
    void removeFiles(SetupLogText::Section section, const FileStep& removed);
    bool recordBefore(SetupLogText::Section section, const FileLine& file, std::size_t from, bool library);
    void removeSharedFiles(SetupLogText::Section section);
    void lowerCount(const std::string& pendingLine);
    void removeApplicationFiles();
    void removeFolders(SetupLogText::Section section);
    bool goesLast(const std::string& folder) const;
    bool holdsFailed(const std::string& folder) const;
    bool finish();
    void removeProgram();
    bool takeLibrary(const std::string& path);
    bool isProgram(const std::string& line) const;
    bool isOwnLog(const std::string& line) const;
    bool isUninstallEntry(const std::string& line) const;
    void skip(const std::string& line);
    int report();
    void showBox(const std::string& text, unsigned type);
    std::string caption() const;

    std::string m_folder;
    std::string m_programPath;
    // The long forms of the two, whatever form started the program.
    std::string m_longFolder;
    std::string m_longProgram;
    bool m_silent;
    UniqueFile m_lock;
    // What is still to be removed: every removal step takes its line out, and the shared-state
    // steps write this back to setup.log before they act.
    SetupLogText m_log;
    // Every REGENTRY line of the log as it was read.
    std::vector<KeyLine> m_loggedKeys;
    bool m_programListed = false;
    bool m_logListed = false;
    // Folders that only the last files (this program, setup.log, the lock) keep from going.
    std::vector<std::string> m_lastFolders;
    // Items of this product that could not go (in use, access denied): the removal can be finished.
    std::vector<std::string> m_failed;
    // Items that stay because they hold what is not the product's (a user's file, another
    // product's registry entries), and log lines that name nothing a removal may touch.
    std::vector<std::string> m_held;
};
