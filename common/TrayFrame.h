// CTrayFrame: the hidden main window both programs are built on: the tray icon with its
// popup menu, the status log, and the About, Status, Configuration and Exit commands.
#pragma once

#include "AboutDlg.h"
#include "ConfigurationDlg.h"
#include "Handles.h"
#include "SharedResource.h"
#include "StatusDlg.h"
#include "StatusLog.h"
#include "TrayIcon.h"

class CTrayFrame : public CFrameWnd {
public:
    // The tray icon's callback message.
    static constexpr UINT TrayNotify = 1025;

    const CStatusLog& StatusLog() const { return m_statusLog; }

    BEGIN_MSG_MAP(CTrayFrame, CFrameWnd)
        ON_MESSAGE(TrayNotify, OnTrayNotification)
        ON_MESSAGE(CTrayIcon::TaskbarCreatedMessage(), OnTaskbarCreated)
        ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
        ON_COMMAND(ID_CONFIGURATION, OnConfiguration)
        ON_COMMAND(ID_VIEW_STATUS, OnViewStatus)
        ON_COMMAND(ID_APP_EXIT, OnAppExit)
    END_MSG_MAP()

protected:
    // trayMenuId: the menu whose first popup the tray icon shows; status: the program's
    // Status dialog.
    CTrayFrame(UINT trayMenuId, const StatusDlgLayout& status) : m_trayMenuId(trayMenuId), m_statusLayout(status) {}

    // From the program's WM_CREATE: the icon's messages come to this window; the menu is loaded.
    void CreateTray();
    // The tray menu, its state set for the moment.
    virtual void ShowTrayMenu() = 0;

    CStatusLog m_statusLog;
    CTrayIcon m_trayIcon;
    UniqueHMenu m_trayMenu;

private:
    LRESULT OnTrayNotification(WPARAM, LPARAM mouseMessage);
    LRESULT OnTaskbarCreated(WPARAM, LPARAM);
    void OnAppAbout();
    void OnConfiguration();
    void OnViewStatus();
    void OnAppExit();

    UINT m_trayMenuId;
    StatusDlgLayout m_statusLayout;
};
