// SelfRemoval: a temporary copy of the uninstaller deletes the original once it has ended.
#include "SelfRemoval.h"

#include <cstdint>
#include <cstdlib>

#include "FileReplacer.h"
#include "Handles.h"
#include "SetupExceptions.h"
#include "WindowsVersion.h"

const char* const cleanupSwitch = "/cleanup";

namespace {

// How long the copy waits for the uninstaller's file to let go once the uninstaller has ended.
// The uninstaller itself is waited for as long as it runs: its last box may stay open for
// any time, and the program and its log must not be given up meanwhile.
const int deleteTries = 50;
const DWORD deletePause = 100;

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

bool onNtFamily()
{
    try {
        return WindowsVersion::query().isNT();
    } catch (const WinException&) {
        // Should the version be unknown, the copy is left to WININIT.INI, which NT never reads.
        return false;
    }
}

// The copy's own file goes at the next restart; nothing else can delete it earlier.
void removeAtRestart(const std::string& path)
{
    if (onNtFamily()) {
        MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return;
    }
    char shortPath[MAX_PATH];
    DWORD length = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
    if (length > 0 && length < sizeof shortPath)
        FileReplacer::addWinInitRename("NUL", shortPath);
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
    int files = std::atoi(argv[2]);
    if (files < 0 || files > argc - 3)
        return 2;
    // A value that is no handle here fails the wait at once.
    if (original != nullptr) {
        UniqueHandle owner(original);
        WaitForSingleObject(owner.get(), INFINITE);
    }
    bool deleted = false;
    for (int attempt = 0; attempt < deleteTries && !deleted; ++attempt) {
        deleted = DeleteFileA(program) || GetFileAttributesA(program) == INVALID_FILE_ATTRIBUTES;
        if (!deleted)
            Sleep(deletePause);
    }
    // While the program stays, its log stays with it: started again, it finishes the removal.
    for (int n = 3; deleted && n < 3 + files; ++n)
        DeleteFileA(argv[n]);
    for (int n = 3 + files; deleted && n < argc; ++n)
        RemoveDirectoryA(argv[n]);

    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    if (length > 0 && length < sizeof self)
        removeAtRestart(self);
    return deleted ? 0 : 1;
}
