// GateRecord: what the removal's test programs share: calls.txt in the gate folder, and holds.
#pragma once

#include <windows.h>

#include <string>

// The linker's name for the module the code is linked into.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace gate {

const char folder[] = "C:\\telvane-gate";
// The longest a held call waits for its release: the test releases it or kills the process long
// before.
const int holdTicks = 1200;
const DWORD tick = 100;

inline bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string modulePath(HMODULE module)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

// The full path of the library or program this code is linked into, empty when it cannot be had.
inline std::string ownPath()
{
    return modulePath(reinterpret_cast<HMODULE>(&__ImageBase));
}

// One line "call path" appended to calls.txt, written through before the call goes on.
inline void record(const char* call, const std::string& path)
{
    HANDLE file = CreateFileA((std::string(folder) + "\\calls.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    SetFilePointer(file, 0, nullptr, FILE_END);
    std::string line = std::string(call) + " " + path + "\r\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
}

// hold-NAME (NAME: the file name of path after the given prefix) makes the caller write
// entered-NAME and wait until hold-NAME is gone.
inline void holdWhileAsked(const std::string& path, const char* prefix = "")
{
    std::string name = prefix + path.substr(path.rfind('\\') + 1);
    std::string hold = std::string(folder) + "\\hold-" + name;
    if (!exists(hold))
        return;
    HANDLE entered = CreateFileA((std::string(folder) + "\\entered-" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(entered);
    for (int n = 0; n < holdTicks && exists(hold); ++n)
        Sleep(tick);
}

} // namespace gate
