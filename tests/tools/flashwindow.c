/* flashwindow: shows one top-level window for a given time and ends, to show that a driver sees
 * a window that lives shorter than any interval it could look at.
 *   flashwindow <milliseconds> <caption>
 * The window is made visible, kept for the time given (0: destroyed at once) and destroyed;
 * the exit code is 0 when all of that worked. */
#include <windows.h>

#include <stdlib.h>

int main(int argc, char** argv)
{
    WNDCLASSA windowClass = {0};
    HWND window;
    DWORD start;
    MSG message;
    if (argc != 3)
        return 2;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "TelvaneFlash";
    if (!RegisterClassA(&windowClass))
        return 1;
    window = CreateWindowExA(0, "TelvaneFlash", argv[2], WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, NULL, NULL,
                             windowClass.hInstance, NULL);
    if (window == NULL)
        return 1;
    start = GetTickCount();
    while (GetTickCount() - start < (DWORD)atoi(argv[1])) {
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(1);
    }
    return DestroyWindow(window) ? 0 : 1;
}
