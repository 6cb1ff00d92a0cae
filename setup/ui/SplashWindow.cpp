// SplashWindow: a popup sized to its picture and centred on the screen.
#include "SplashWindow.h"

#include "Gdi.h"
#include "SetupApp.h"

bool SplashWindow::create(HWND owner, const char* path)
{
    // m_loaded records whether a picture was loaded, even when window creation fails afterwards.
    m_loaded = m_picture.load(path) == S_OK;
    if (!m_loaded)
        return false;
    SIZE size = m_picture.pixelSize();
    RECT outer = {0, 0, size.cx, size.cy};
    // Grows the picture-sized client rectangle to the outer size a popup with a modal frame needs,
    // so the picture fills the client area exactly.
    AdjustWindowRectEx(&outer, WS_POPUP, FALSE, WS_EX_DLGMODALFRAME);
    int width = outer.right - outer.left;
    int height = outer.bottom - outer.top;
    HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME, splashWindowClassName(), nullptr, WS_POPUP, 0, 0, width, height,
                                  owner, nullptr, instanceHandle(), this);
    if (window == nullptr)
        return false;
    // Halving by a shift centres the window; a 1024-pixel screen and a 400-pixel window give x =
    // 312.
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) >> 1;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) >> 1;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void SplashWindow::onPaint()
{
    PaintDc dc(m_window);
    m_picture.render(dc.get(), 0, 0);
}
