// Scopes of device-context use: a window's DC, a paint, an object selected, a saved state.
#pragma once

#include "SystemHeaders.h"

// GetDC on construction, ReleaseDC at the end.
class WindowDc {
public:
    explicit WindowDc(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    ~WindowDc()
    {
        if (m_dc != nullptr)
            ReleaseDC(m_window, m_dc);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// BeginPaint on construction, EndPaint at the end: the one way to answer WM_PAINT.
class PaintDc {
public:
    explicit PaintDc(HWND window) : m_window(window) { m_dc = BeginPaint(window, &m_paint); }
    ~PaintDc() { EndPaint(m_window, &m_paint); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;

    HDC get() const { return m_dc; }
    const PAINTSTRUCT& paint() const { return m_paint; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint = {};
    HDC m_dc = nullptr;
};

// Selects an object into a DC and puts the previous one back at the end, so a font or
// bitmap is never deleted while it is still selected.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~SelectedObject()
    {
        if (m_previous != nullptr && m_previous != HGDI_ERROR)
            SelectObject(m_dc, m_previous);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

    // False when the selection failed; then nothing is put back.
    bool selected() const { return m_previous != nullptr && m_previous != HGDI_ERROR; }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// SaveDC on construction, RestoreDC at the end: colours, alignment, mode and the selected
// objects come back together.
class SavedDcState {
public:
    explicit SavedDcState(HDC dc) : m_dc(dc), m_state(SaveDC(dc)) {}
    ~SavedDcState()
    {
        if (m_state != 0)
            RestoreDC(m_dc, m_state);
    }
    SavedDcState(const SavedDcState&) = delete;
    SavedDcState& operator=(const SavedDcState&) = delete;

    bool saved() const { return m_state != 0; }

private:
    HDC m_dc;
    int m_state;
};
