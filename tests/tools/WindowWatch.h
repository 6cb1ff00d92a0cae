// WindowWatch: a record of every top-level window that is shown, hidden, renamed or destroyed,
// kept by a test driver while the programs it drives run.
//
// A driver that looks for windows now and then misses a window that comes and goes between two
// looks. Here windowwatch.dll, set as a system-wide hook, runs inside each program and tells the
// driver of every change of a top-level window with a message that the program waits for: when
// the driver holds the record of a window being shown, that window existed and was visible, and
// a window that no record names was never shown. Waiting is for the next record; only the waiting
// is bounded.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// What windowwatch.dll sends in WM_COPYDATA (dwData is the kind).
enum WindowChange : DWORD { WindowShown = 1, WindowHidden = 2, WindowDestroyed = 3, WindowRenamed = 4 };

struct WindowReport {
    DWORD process;
    DWORD thread;
    ULONGLONG window;
    wchar_t className[128];
    wchar_t caption[512];
    // A popup menu (class #32768) when shown: its items, one a line, "text<TAB>state" with the
    // state "enabled", "grayed" or "separator"; read inside the program, which owns the menu.
    wchar_t menu[2048];
};

#define WINDOW_WATCH_CLASS L"TelvaneWindowWatch"

struct WindowEvent {
    WindowChange change;
    DWORD process;
    HWND window;
    std::string className;
    std::string caption;
    std::string menu;
};

class WindowWatch {
public:
    // Sets the hooks (windowwatch.dll is looked up beside the driver) and starts the thread that
    // receives the records. False when the hooks could not be set.
    bool Start();
    ~WindowWatch();

    // Records from index 'from' on, in the order the windows changed.
    std::vector<WindowEvent> Events(std::size_t from = 0);
    std::size_t Count();
    // Waits until there are more than 'seen' records or the time is up; false when it is up.
    bool WaitForMore(std::size_t seen, DWORD milliseconds);
    // Waits until 'done' holds, asking it again after every record and every 250 ms; 'done' gets
    // the index of the first record not yet shown to it. False when the time is up first.
    bool WaitUntil(const std::function<bool(std::size_t next)>& done, DWORD milliseconds);

private:
    static DWORD WINAPI Listen(void* self);
    static LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    CRITICAL_SECTION lock_ = {};
    HANDLE changed_ = nullptr;
    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    bool hooked_ = false;
    std::vector<WindowEvent> events_;
};

// The caption and class of a window as this process can read them.
std::string WindowText(HWND window);
std::string WindowClass(HWND window);
