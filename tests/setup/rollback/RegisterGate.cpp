// Test library for interrupted installations: its DllRegisterServer waits while the test keeps
// C:\telvane-gate\hold-register-NAME (NAME: this library's file name), after writing
// entered-register-NAME there. Without that hold file it returns at once.
#include "../removal/GateRecord.h"

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer()
{
    std::string own = gate::ownPath();
    if (!own.empty())
        gate::holdWhileAsked(own, "register-");
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer()
{
    return S_OK;
}
