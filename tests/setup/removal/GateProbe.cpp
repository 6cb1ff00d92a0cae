// Test library for removals: logs each DllRegisterServer and DllUnregisterServer call, and holds
// DllUnregisterServer while the test keeps a hold file for it. Inert without C:\telvane-gate.
#include "GateRecord.h"

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer()
{
    if (gate::exists(gate::folder))
        gate::record("register", gate::ownPath());
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer()
{
    if (!gate::exists(gate::folder))
        return S_OK;
    std::string path = gate::ownPath();
    gate::record("unregister", path);
    gate::holdWhileAsked(path);
    return S_OK;
}
