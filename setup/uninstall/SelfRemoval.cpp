// SelfRemoval: a temporary copy of the uninstaller deletes the original once it has ended.
#include "SelfRemoval.h"

#include <cstdint>
#include <cstdlib>

#include "Handles.h"
#include "RestartList.h"

const char* const cleanupSwitch = "/cleanup";

namespace {

// How long the copy waits for a file to let go once the uninstaller has ended (the program's
// own, or one another program holds for a moment).
// The uninstaller itself is waited for as long as it runs: its last box may stay open for
// any time, and the program and its log must not be given up meanwhile.
const int deleteTries = 50;
const DWORD deletePause = 100;

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Deletes a file, waiting a while for another program to let go of it. True when it is gone.
bool deleteWhenFree(const std::string& path)
{
    for (int attempt = 0; attempt < deleteTries; ++attempt) {
        if (DeleteFileA(path.c_str()) || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return true;
        Sleep(deletePause);
    }
    return false;
}

// Leaves an existing item's deletion to the next restart. The entries are withdrawn oldest
// first, not newest first as a rollback does: each is to leave WinInit.Ini as it was before the
// first of them (winInitState then), so that the last one withdrawn takes a file made for them.
RestartEntry deleteAtRestart(const std::string& path, int winInitBefore)
{
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return RestartEntry();
    RestartEntry entry = restartList::schedule(path);
    entry.state = winInitBefore;
    return entry;
}

} // namespace

bool startSelfRemoval(const std::string& programPath, const std::vector<std::string>& files,
                      const std::vector<std::string>& folders)
{
    char temp[MAX_PATH];
    DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length >= sizeof temp)
        return false;
    std::string copy = std::string(temp) + "Uninstall-" + std::to_string(GetCurrentProcessId()) + ".exe";
    if (!CopyFileA(programPath.c_str(), copy.c_str(), FALSE))
        return false;

    // The copy waits on a handle of this process that it inherits, not on its id: this process
    // may end before the copy has started, and an id is then free for another process.
    UniqueHandle self;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), self.put(), SYNCHRONIZE, TRUE,
                         0)) {
        DeleteFileA(copy.c_str());
        return false;
    }
    std::string command = quoted(copy) + " " + cleanupSwitch + " " +
                          std::to_string(reinterpret_cast<std::uintptr_t>(self.get())) + " " + quoted(programPath) +
                          " " + std::to_string(files.size());
    for (const std::string& file : files)
        command += " " + quoted(file);
    for (const std::string& folder : folders)
        command += " " + quoted(folder);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // The copy must not keep a folder of the product open as its current folder.
    // The lock file was opened without inheritance, so the copy does not keep it open.
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, temp, &startup, &process)) {
        DeleteFileA(copy.c_str());
        return false;
    }
    UniqueHandle thread(process.hThread);
    UniqueHandle started(process.hProcess);
    return true;
}

int finishSelfRemoval(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    HANDLE original = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoul(argv[0], nullptr, 10)));
    const char* program = argv[1];
    int fileCount = std::atoi(argv[2]);
    if (fileCount < 0 || fileCount > argc - 3)
        return 2;
    // A value that is no handle here fails the wait at once.
    if (original != nullptr) {
        UniqueHandle owner(original);
        WaitForSingleObject(owner.get(), INFINITE);
    }
    // From here on this copy may be stopped at any point, and nothing would then be left to
    // delete what stays, the Uninstall entry being gone: so before anything is deleted, all of
    // it is left to the next restart, and each item deleted now is taken off that list again.
    // What stays (in use, or a folder another program filled meanwhile) goes at the restart.
    std::vector<std::string> files(argv + 3, argv + 3 + fileCount);
    std::vector<std::string> folders(argv + 3 + fileCount, argv + argc);
    int winInitBefore = restartList::winInitState();
    RestartEntry programEntry = deleteAtRestart(program, winInitBefore);
    std::vector<RestartEntry> fileEntries, folderEntries;
    for (const std::string& file : files)
        fileEntries.push_back(deleteAtRestart(file, winInitBefore));
    for (const std::string& folder : folders)
        folderEntries.push_back(deleteAtRestart(folder, winInitBefore));

    // While the program stays, its log stays with it (started by hand, it finishes the removal),
    // and both are left to the restart.
    bool deleted = deleteWhenFree(program);
    if (deleted) {
        restartList::withdraw(programEntry);
        for (std::size_t n = 0; n < files.size(); ++n) {
            if (deleteWhenFree(files[n]))
                restartList::withdraw(fileEntries[n]);
        }
        for (std::size_t n = 0; n < folders.size(); ++n) {
            if (RemoveDirectoryA(folders[n].c_str()) ||
                GetFileAttributesA(folders[n].c_str()) == INVALID_FILE_ATTRIBUTES)
                restartList::withdraw(folderEntries[n]);
        }
    }

    // The copy's own file goes at the next restart; nothing else can delete it earlier.
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    if (length > 0 && length < sizeof self)
        deleteAtRestart(self, restartList::winInitState());
    return deleted ? 0 : 1;
}
