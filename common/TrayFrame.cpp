// CTrayFrame: the tray icon's messages and the commands both programs' menus share.
#include "TrayFrame.h"

#include "App.h"

void CTrayFrame::CreateTray()
{
    // Clicks on the icon come back here as TrayNotify messages; reset frees any menu loaded
    // before.
    m_trayIcon.SetNotificationWnd(m_hWnd, TrayNotify);
    m_trayMenu.reset(LoadMenuA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(m_trayMenuId)));
}

LRESULT CTrayFrame::OnTrayNotification(WPARAM, LPARAM mouseMessage)
{
    // lParam carries the mouse message; only a right-button release opens the menu.
    if (static_cast<UINT>(mouseMessage) == WM_RBUTTONUP)
        ShowTrayMenu();
    return 0;
}

LRESULT CTrayFrame::OnTaskbarCreated(WPARAM, LPARAM)
{
    // After the taskbar restarts, the icon is put back.
    m_trayIcon.Restore();
    return 0;
}

void CTrayFrame::OnAppAbout()
{
    CAboutDlg dialog(this);
    dialog.DoModal();
}

void CTrayFrame::OnConfiguration()
{
    CConfigurationDlg dialog(this);
    dialog.DoModal();
}

void CTrayFrame::OnViewStatus()
{
    CStatusDlg dialog(m_statusLayout, m_statusLog, this);
    dialog.DoModal();
}

void CTrayFrame::OnAppExit()
{
    // The icon is removed before the quit message ends Run's loop.
    m_trayIcon.RemoveIcon();
    PostQuitMessage(0);
}
