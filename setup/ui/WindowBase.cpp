// WindowBase: creation, the common window procedure, timers and class registration.
#include "WindowBase.h"

#include "CallbackFailure.h"
#include "SetupExceptions.h"

// Destroys the window only if it still exists; after WM_DESTROY an AppWindow has already cleared
// m_window, and nothing is done.
WindowBase::~WindowBase()
{
    if (m_window != nullptr) {
        killTimer();
        DestroyWindow(m_window);
        m_window = nullptr;
    }
}

void WindowBase::setTimer(UINT milliseconds)
{
    // The timer id is always 1, so a second call replaces the first timer. A return of 0 means
    // failure, which killTimer treats as no timer.
    m_timer = SetTimer(m_window, 1, milliseconds, nullptr);
}

void WindowBase::killTimer()
{
    if (m_timer != 0) {
        KillTimer(m_window, m_timer);
        m_timer = 0;
    }
}

// Posts a bare message whose number is the code; codes at or above WM_USER come back through
// dispatch to onCommand.
bool WindowBase::post(UINT code)
{
    return PostMessageA(m_window, code, 0, 0) != 0;
}

// Sent, so it returns only after the window procedure, and onCommand for a command code, has
// finished.
LRESULT WindowBase::send(UINT code)
{
    return SendMessageA(m_window, code, 0, 0);
}

void AppWindow::onDestroy()
{
    // Cleared first so that the destructor does not destroy the window a second time.
    m_window = nullptr;
    PostQuitMessage(0);
}

LRESULT WindowBase::dispatch(WindowBase* self, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Set before onCreate so that its handlers can already use m_window during creation.
        self->m_window = window;
        if (!self->onCreate()) {
            self->m_window = nullptr;
            return -1;
        }
        // Stored only after onCreate succeeds; until then, messages other than WM_CREATE find no
        // object and go to DefWindowProcA.
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        return 0;
    case WM_DESTROY:
        // Cleared before onDestroy so that later messages, such as WM_NCDESTROY, no longer reach
        // the object.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        self->onDestroy();
        return 0;
    case WM_SIZE:
        self->onSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_PAINT:
        self->onPaint();
        return 0;
    case WM_ERASEBKGND:
        self->onEraseBackground();
        // Returning 1 tells Windows the background is erased, whatever onEraseBackground did.
        return 1;
    case WM_NOTIFY:
        self->onNotify(wParam, lParam);
        return 0;
    case WM_COMMAND:
        // Only the low word, the command id, is passed on; the notification code and control
        // handle are dropped.
        self->onCommand(LOWORD(wParam));
        return 0;
    case WM_TIMER:
        self->onTimer();
        return 0;
    default:
        // A message at or above WM_USER is taken as a command code itself, with the message number
        // as the code.
        if (message >= WM_USER) {
            self->onCommand(static_cast<int>(message));
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK WindowBase::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowBase* self = nullptr;
    // At WM_CREATE the object comes from the last argument of CreateWindowEx; after that it comes
    // from GWLP_USERDATA.
    if (message == WM_CREATE)
        self = static_cast<WindowBase*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    else
        self = reinterpret_cast<WindowBase*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    // No exception may pass back into Windows. callback::keepFailure keeps it, and the message
    // returns 0, or -1 at WM_CREATE so that creation fails.
    try {
        return dispatch(self, window, message, wParam, lParam);
    } catch (...) {
        callback::keepFailure();
        if (message == WM_CREATE) {
            self->m_window = nullptr;
            return -1;
        }
        return 0;
    }
}

void registerWindowClass(UINT style, const char* className, HCURSOR cursor, HBRUSH brush, HINSTANCE instance,
                         HICON icon, HICON smallIcon)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    // Every registered class uses the shared procedure, which finds the object for each window.
    windowClass.lpfnWndProc = WindowBase::windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = brush;
    windowClass.lpszClassName = className;
    windowClass.hIconSm = smallIcon;
    // Any registration failure, including a class name already registered, throws.
    if (RegisterClassExA(&windowClass) == 0)
        throw WinException("RegisterClassEx");
}
