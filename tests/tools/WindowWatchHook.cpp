// windowwatch.dll: the hook procedures that run inside every program while a driver watches,
// and report each change of a top-level window to the drivers (see WindowWatch.h).
#include "WindowWatch.h"

namespace {

bool isTopLevel(HWND window)
{
    if ((GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0)
        return false;
    HWND parent = GetAncestor(window, GA_PARENT);
    return parent == nullptr || parent == GetDesktopWindow();
}

void readMenu(HWND popup, wchar_t* out, int room)
{
    auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    int count = menu != nullptr ? GetMenuItemCount(menu) : 0;
    out[0] = L'\0';
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        GetMenuStringW(menu, static_cast<UINT>(i), text, 255, MF_BYPOSITION);
        const wchar_t* kind = (state & MF_SEPARATOR) != 0                ? L"separator"
                              : (state & (MF_GRAYED | MF_DISABLED)) != 0 ? L"grayed"
                                                                         : L"enabled";
        int used = lstrlenW(out);
        if (used + lstrlenW(text) + lstrlenW(kind) + 3 >= room)
            return;
        wsprintfW(out + used, L"%s\t%s\n", text, kind);
    }
}

// Sent, not posted: the program goes on only once every driver has the record, so the window is
// still there, as it was, while the drivers read it.
void report(WindowChange change, HWND window)
{
    WindowReport record = {};
    record.process = GetCurrentProcessId();
    record.thread = GetCurrentThreadId();
    record.window = reinterpret_cast<ULONG_PTR>(window);
    GetClassNameW(window, record.className, 127);
    // Read from the window itself, without a message to it.
    InternalGetWindowText(window, record.caption, 511);
    if (change == WindowShown && lstrcmpW(record.className, L"#32768") == 0)
        readMenu(window, record.menu, 2048);
    COPYDATASTRUCT data = {change, sizeof record, &record};
    for (HWND driver = FindWindowExW(HWND_MESSAGE, nullptr, WINDOW_WATCH_CLASS, nullptr); driver != nullptr;
         driver = FindWindowExW(HWND_MESSAGE, driver, WINDOW_WATCH_CLASS, nullptr)) {
        DWORD driverProcess = 0;
        GetWindowThreadProcessId(driver, &driverProcess);
        if (driverProcess == record.process)
            continue; // a driver's own windows are not what it watches
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(driver, WM_COPYDATA, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG, 10000, &answer);
    }
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK WindowWatchCallWndProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (sent->message == WM_WINDOWPOSCHANGED && isTopLevel(sent->hwnd)) {
            const auto* position = reinterpret_cast<const WINDOWPOS*>(sent->lParam);
            if ((position->flags & SWP_SHOWWINDOW) != 0)
                report(WindowShown, sent->hwnd);
            else if ((position->flags & SWP_HIDEWINDOW) != 0)
                report(WindowHidden, sent->hwnd);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// After the window procedure: the new caption is then the window's, whichever form the program
// set it in.
extern "C" __declspec(dllexport) LRESULT CALLBACK WindowWatchCallWndRetProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (sent->message == WM_SETTEXT && IsWindow(sent->hwnd) && isTopLevel(sent->hwnd))
            report(WindowRenamed, sent->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK WindowWatchCbtProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_DESTROYWND && isTopLevel(reinterpret_cast<HWND>(wParam)))
        report(WindowDestroyed, reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
