// The program entry of every GUI program on this layer: initialise, loop, exit.
#include "App.h"
#include "CallbackFailure.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return -1;
    app->m_hInstance = instance;
    callback::prepareThread();
    try {
        BOOL started = app->InitInstance();
        // A failure in a handler of the main window's creation was kept, not thrown.
        callback::rethrowFailure();
        return started ? app->Run() : app->ExitInstance();
    } catch (...) {
        return app->EndAfterFailure();
    }
}
