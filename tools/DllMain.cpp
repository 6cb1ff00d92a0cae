// Tools.dll attach and detach: Windows Sockets, the framework layer and each thread's exception state.
#include <winsock2.h>
#include <windows.h>

#include "App.h"
#include "CallbackFailure.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    // This library's copy of the runtime keeps an exception state of its own for each thread:
    // made now, a first throw here for want of memory can still be caught (CallbackFailure.h).
    if (reason == DLL_PROCESS_ATTACH || reason == DLL_THREAD_ATTACH)
        callback::prepareThread();
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(instance))
            return FALSE;
        WSADATA data;
        if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
            AfxTermExtensionModule(instance);
            return FALSE; // the program that links us does not start
        }
    } else if (reason == DLL_PROCESS_DETACH) {
        WSACleanup();
        AfxTermExtensionModule(instance);
    }
    return TRUE;
}
