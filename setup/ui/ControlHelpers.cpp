// One-line helpers for the controls of the wizard pages.
#include "ControlHelpers.h"

namespace controls {

namespace {

// Static storage keeps the returned pointer valid after readText returns.
char textBuffer[512];

} // namespace

void addListItem(HWND list, const char* text)
{
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void selectListItem(HWND list, const char* text)
{
    // A start index of -1 searches the whole list; the first item beginning with text, in any
    // case, is selected.
    SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
}

int textLength(HWND control)
{
    return static_cast<int>(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
}

const char* readText(HWND control)
{
    // Cleared first, so a control that copies nothing reads as "".
    textBuffer[0] = '\0';
    SendMessageA(control, WM_GETTEXT, sizeof textBuffer, reinterpret_cast<LPARAM>(textBuffer));
    // Forced terminator: a text of 512 or more characters comes back cut to 511.
    textBuffer[sizeof textBuffer - 1] = '\0';
    return textBuffer;
}

void setText(HWND control, const char* text)
{
    SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void show(HWND control)
{
    ShowWindow(control, SW_SHOW);
}

void hide(HWND control)
{
    ShowWindow(control, SW_HIDE);
}

void tick(HWND button)
{
    SendMessageA(button, BM_SETCHECK, BST_CHECKED, 0);
}

void untick(HWND button)
{
    SendMessageA(button, BM_SETCHECK, BST_UNCHECKED, 0);
}

bool isTicked(HWND button)
{
    // An indeterminate box counts as not ticked.
    return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

} // namespace controls
