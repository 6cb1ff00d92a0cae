// WindowWatch: the driver's side of the window record (see WindowWatch.h).
#include "WindowWatch.h"

namespace {

std::string narrow(const wchar_t* text)
{
    char buffer[4096] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer - 1, nullptr, nullptr);
    return buffer;
}

} // namespace

std::string WindowText(HWND window)
{
    char text[2048] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string WindowClass(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

bool WindowWatch::Start()
{
    InitializeCriticalSection(&lock_);
    changed_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Listen, this, 0, &threadId_);
    if (thread_ == nullptr)
        return false;
    HANDLE either[] = {ready_, thread_};
    WaitForMultipleObjects(2, either, FALSE, INFINITE);
    return hooked_;
}

WindowWatch::~WindowWatch()
{
    if (thread_ != nullptr) {
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_, 10000);
        CloseHandle(thread_);
    }
    if (changed_ != nullptr) {
        CloseHandle(changed_);
        CloseHandle(ready_);
        DeleteCriticalSection(&lock_);
    }
}

// The hooks belong to this thread and end with it; its window receives the records.
DWORD WINAPI WindowWatch::Listen(void* self)
{
    auto* watch = static_cast<WindowWatch*>(self);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Receive;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = WINDOW_WATCH_CLASS;
    RegisterClassW(&windowClass);
    HWND listener =
        CreateWindowExW(0, WINDOW_WATCH_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    SetWindowLongPtrW(listener, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(watch));

    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t* name = wcsrchr(path, L'\\');
    lstrcpyW(name != nullptr ? name + 1 : path, L"windowwatch.dll");
    HMODULE library = LoadLibraryW(path);
    HHOOK hooks[3] = {};
    if (listener != nullptr && library != nullptr) {
        const struct {
            int kind;
            const char* procedure;
        } wanted[] = {{WH_CALLWNDPROC, "WindowWatchCallWndProc"},
                      {WH_CALLWNDPROCRET, "WindowWatchCallWndRetProc"},
                      {WH_CBT, "WindowWatchCbtProc"}};
        watch->hooked_ = true;
        for (int i = 0; i < 3; ++i) {
            auto procedure =
                reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(library, wanted[i].procedure)));
            hooks[i] = procedure != nullptr ? SetWindowsHookExW(wanted[i].kind, procedure, library, 0) : nullptr;
            watch->hooked_ = watch->hooked_ && hooks[i] != nullptr;
        }
    }
    SetEvent(watch->ready_);
    if (watch->hooked_) {
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
    }
    for (HHOOK hook : hooks)
        if (hook != nullptr)
            UnhookWindowsHookEx(hook);
    if (listener != nullptr)
        DestroyWindow(listener);
    return 0;
}

LRESULT CALLBACK WindowWatch::Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcW(window, message, wParam, lParam);
    auto* watch = reinterpret_cast<WindowWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (watch == nullptr || data->cbData != sizeof(WindowReport) || data->dwData < WindowShown ||
        data->dwData > WindowRenamed)
        return FALSE;
    const auto* record = static_cast<const WindowReport*>(data->lpData);
    WindowEvent event{static_cast<WindowChange>(data->dwData),
                      record->process,
                      reinterpret_cast<HWND>(static_cast<ULONG_PTR>(record->window)),
                      narrow(record->className),
                      narrow(record->caption),
                      narrow(record->menu)};
    EnterCriticalSection(&watch->lock_);
    watch->events_.push_back(event);
    LeaveCriticalSection(&watch->lock_);
    SetEvent(watch->changed_);
    return TRUE;
}

std::vector<WindowEvent> WindowWatch::Events(std::size_t from)
{
    EnterCriticalSection(&lock_);
    std::vector<WindowEvent> copy;
    if (from < events_.size())
        copy.assign(events_.begin() + static_cast<std::ptrdiff_t>(from), events_.end());
    LeaveCriticalSection(&lock_);
    return copy;
}

std::size_t WindowWatch::Count()
{
    EnterCriticalSection(&lock_);
    std::size_t count = events_.size();
    LeaveCriticalSection(&lock_);
    return count;
}

bool WindowWatch::WaitForMore(std::size_t seen, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (Count() > seen)
            return true;
        DWORD spent = GetTickCount() - start;
        if (spent >= milliseconds)
            return false;
        WaitForSingleObject(changed_, milliseconds - spent);
    }
}

bool WindowWatch::WaitUntil(const std::function<bool(std::size_t next)>& done, DWORD milliseconds)
{
    // A thread that was busy when the hooks were set learns of them only when it next asks for
    // a message, so what it shows before that has no record. Such a window is still on screen
    // when 'done' is asked again: it is asked after every record and at least every 250 ms.
    const DWORD recheck = 250;
    DWORD start = GetTickCount();
    std::size_t next = 0;
    for (;;) {
        std::size_t count = Count();
        if (done(next))
            return true;
        next = count;
        DWORD spent = GetTickCount() - start;
        if (spent >= milliseconds)
            return false;
        WaitForMore(count, milliseconds - spent < recheck ? milliseconds - spent : recheck);
    }
}
