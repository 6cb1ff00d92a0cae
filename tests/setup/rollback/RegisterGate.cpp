// Test library for interrupted installations: its DllRegisterServer waits while the test keeps
// C:\telvane-gate\hold-register-NAME (NAME: this library's file name), after writing
// entered-register-NAME there. Without that hold file it returns at once.
#include <windows.h>

#include <string>

namespace {

HMODULE self = nullptr;
const std::string gateFolder = "C:\\telvane-gate\\";
// The longest a held call waits for its release: the test releases it or kills setup long before.
const int holdTicks = 1200;
const DWORD tick = 100;

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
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
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(self, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return S_OK;
    std::string own(path, length);
    std::string name = own.substr(own.rfind('\\') + 1);
    std::string hold = gateFolder + "hold-register-" + name;
    if (!exists(hold))
        return S_OK;
    HANDLE entered = CreateFileA((gateFolder + "entered-register-" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(entered);
    for (int n = 0; n < holdTicks && exists(hold); ++n)
        Sleep(tick);
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer()
{
    return S_OK;
}
