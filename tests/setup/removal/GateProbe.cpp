// Test library for removals: logs each DllRegisterServer and DllUnregisterServer call, and holds
// DllUnregisterServer while the test keeps a hold file for it. Inert without C:\telvane-gate.
#include "GateRecord.h"

namespace {

HMODULE self = nullptr;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        self = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer()
{
    if (gate::exists(gate::folder))
        gate::record("register", gate::modulePath(self));
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer()
{
    if (!gate::exists(gate::folder))
        return S_OK;
    std::string path = gate::modulePath(self);
    gate::record("unregister", path);
    gate::holdWhileAsked(path);
    return S_OK;
}
