// Test library for removals: logs each DllRegisterServer and DllUnregisterServer call, and holds
// DllUnregisterServer while the test keeps a hold file for it. Inert without C:\telvane-gate.
#include <windows.h>

#include <string>

namespace {

HMODULE self = nullptr;
const std::string gateFolder = "C:\\telvane-gate";
// The longest a held call waits for its release: the test kills the process long before.
const int holdTicks = 1200;
const DWORD tick = 100;

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ownPath()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(self, path, sizeof path);
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

// One line "call path" appended to calls.txt, written through before the call goes on.
void record(const char* call)
{
    HANDLE file = CreateFileA((gateFolder + "\\calls.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    SetFilePointer(file, 0, nullptr, FILE_END);
    std::string line = std::string(call) + " " + ownPath() + "\r\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        self = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer()
{
    if (exists(gateFolder))
        record("register");
    return S_OK;
}

// hold-NAME (NAME: this library's file name) makes the call write entered-NAME and wait until
// hold-NAME is gone.
extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer()
{
    if (!exists(gateFolder))
        return S_OK;
    record("unregister");
    std::string path = ownPath();
    std::string name = path.substr(path.rfind('\\') + 1);
    std::string hold = gateFolder + "\\hold-" + name;
    if (exists(hold)) {
        HANDLE entered = CreateFileA((gateFolder + "\\entered-" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(entered);
        for (int n = 0; n < holdTicks && exists(hold); ++n)
            Sleep(tick);
    }
    return S_OK;
}
