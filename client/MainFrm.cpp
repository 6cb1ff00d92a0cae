// CMainFrame: start-up, the connection's notifications, the host's codes, the tray menu
// and its commands, and the dial-wait animation.
#include "MainFrm.h"

#include "TelvaneClient.h"
#include "Tools.h"

namespace {

// The five tray pictures OnCreate loads, in the order they take in m_pictures; the loop there
// counts 5, so a picture added here needs that count and the array in MainFrm.h raised too.
const int kPictureIds[] = {TrayPicture::NoHost, TrayPicture::OffLine, TrayPicture::OnLine, TrayPicture::PhoneInUse,
                           TrayPicture::Connected};

} // namespace

// The Status dialog adds the kind icons to its image list in this order and uses a row's
// StatusKind value as the image index, so Received, Sent, Event must follow that enum's numbering.
CMainFrame::CMainFrame()
    : CTrayFrame(
          IDR_TRAY_MENU,
          {IDD_STATUS, IDC_STATUS_LIST, {IDI_KIND_RECEIVED, IDI_KIND_SENT, IDI_KIND_EVENT}, ILC_COLOR | ILC_MASK, 10})
{
}

LRESULT CMainFrame::OnCreate(WPARAM wParam, LPARAM lParam)
{
    // A -1 makes window creation fail, so the frame's own setup below runs only after the default
    // handling succeeded.
    if (DefWindowProc(WM_CREATE, wParam, lParam) == -1)
        return -1;

    for (int i = 0; i < 5; ++i)
        m_pictures[i] = {kPictureIds[i], LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(kPictureIds[i]))};

    CString window;
    window.Format("window %lu", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(m_hWnd)));
    // Every client's frame has the class "TelvaneClientFrame" (CFrameWnd::LoadFrame): when
    // several clients run on one desktop, the handle tells which frame is this one's.
    Trace(window);

    // CreateTray first: it points the icon's notifications at this window and loads the menu a
    // right click opens; the tray starts on NoHost, as m_lineState does.
    CreateTray();
    ShowTray(TrayPicture::NoHost, kStartTooltip);

    CTelvaneClientApp& app = ClientApp();
    // The socket manager needs its window before it can connect; the outcome comes back later as
    // HostConnected or ConnectFailure.
    m_socketManager.CreateWnd(this);
    m_socketManager.SetServer(app.GetAddress(), app.GetPort());
    m_socketManager.Connect();
    return 0;
}

LRESULT CMainFrame::OnDestroy(WPARAM wParam, LPARAM lParam)
{
    // Killed before the window goes, so no dial-wait tick arrives for a destroyed frame; clearing
    // the log frees its entries.
    KillTimer(ClientMessage::DialWaitTimer);
    m_statusLog.Clear();
    return DefWindowProc(WM_DESTROY, wParam, lParam);
}

HICON CMainFrame::PictureIcon(int id) const
{
    for (const Picture& picture : m_pictures)
        if (picture.id == id)
            return picture.icon;
    return nullptr;
}

int CMainFrame::PictureOf(HICON icon) const
{
    // A null icon must not match a picture whose own load failed and left a null handle.
    if (icon == nullptr)
        return TrayPicture::None;
    for (const Picture& picture : m_pictures)
        if (picture.icon == icon)
            return picture.id;
    return TrayPicture::None;
}

void CMainFrame::Trace(const CString& text)
{
    // Like the status log, what the tray shows goes to the debug output too, where a
    // debugger or a test can follow it without a look at the taskbar.
    CString line;
    line.Format("%s %s\n", AfxGetApp()->m_pszAppName, text.GetString());
    OutputDebugStringA(line);
}

void CMainFrame::ShowTray(int picture, const char* tooltip)
{
    // A null tooltip keeps m_tooltip as it was, so the trace still names the tooltip shown.
    if (tooltip != nullptr)
        m_tooltip = tooltip;
    m_trayIcon.SetIcon(PictureIcon(picture), tooltip);
    CString text;
    text.Format("tray %d %s: %s", picture, LineStateName(m_lineState), m_tooltip.GetString());
    Trace(text);
}

void CMainFrame::SetLineState(LineState state)
{
    // Only the state changes here; the tray menu reads it each time it opens (OnInitMenuPopup).
    m_lineState = state;
    CString text;
    text.Format("state %s", LineStateName(state));
    Trace(text);
}

void CMainFrame::StopDialWait()
{
    KillTimer(ClientMessage::DialWaitTimer);
}

LRESULT CMainFrame::OnHostConnected(WPARAM, LPARAM)
{
    // The host answers with a Ping of its own, which arrives as ControlCode::Ping and is logged by
    // OnPing.
    m_socketManager.Send(ControlCode::Ping);
    LogSent("Connected to remote socket. Sending Ping message");
    return 0;
}

LRESULT CMainFrame::OnConnectFailure(WPARAM, LPARAM)
{
    LogEvent(m_socketManager.GetLastErrorText());
    // The animation of a pending connect request would otherwise keep cycling with no host.
    StopDialWait();
    SetLineState(NoHost);
    ShowTray(TrayPicture::NoHost, kNoHostTooltip);
    return 0;
}

LRESULT CMainFrame::OnHostClosed(WPARAM, LPARAM)
{
    LogEvent("Proxy server closed the connection");
    SetLineState(NoHost);
    ShowTray(TrayPicture::NoHost, kNoHostTooltip);
    return 0;
}

LRESULT CMainFrame::OnPing(WPARAM, LPARAM)
{
    LogReceived("Received Ping response");
    CString address = m_socketManager.GetPeerText();
    CString name = CTools::ResolveHostName(address);
    CString text;
    text.Format("Connected to server %s on port %u", name.GetString(), m_socketManager.GetPeerPort());
    LogEvent(text);
    return 0;
}

void CMainFrame::ApplyHostCode(int32_t code)
{
    // A code without a reaction is ignored. The state is set before the tray changes, so
    // ShowTray's trace line already names the new state.
    const HostCodeReaction* reaction = ReactionTo(code);
    if (reaction == nullptr)
        return;
    LogReceived(reaction->logText);
    if (reaction->stopsDialWait)
        StopDialWait();
    if (reaction->changesState)
        SetLineState(reaction->newState);
    if (reaction->picture != TrayPicture::None)
        ShowTray(reaction->picture, reaction->tooltip);
}

LRESULT CMainFrame::OnVoiceLineRequest(WPARAM, LPARAM)
{
    // MB_SYSTEMMODAL with no owner keeps the box above other windows; its modal loop goes on
    // dispatching this thread's messages while it is open.
    MessageBoxA(nullptr, "Another user wishes to use the phone. Please disconnect at your earliest convenience.",
                "Voice Line Requested", MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
    return 0;
}

void CMainFrame::OnConnect()
{
    LogSent("Sent connect request to proxy server");
    // The wait starts and OffLine is shown before the timer, so the first tick steps from a known
    // picture. Without a timer the box says so, and no animation or timeout follows.
    m_dialWait.Start();
    m_socketManager.Send(ControlCode::ConnectRequest);
    ShowTray(TrayPicture::OffLine, "Off-line");
    if (SetTimer(ClientMessage::DialWaitTimer, DialWait::kTickMs) == 0)
        MessageBoxA(m_hWnd, "Insufficient resources to allocate a timer", "Error", MB_OK | MB_ICONSTOP);
}

void CMainFrame::OnDisconnect()
{
    LogSent("Sent disconnect request");
    m_socketManager.Send(ControlCode::DisconnectRequest);
}

void CMainFrame::OnPhone()
{
    LogSent("Sent voice line in use notification");
    m_socketManager.Send(ControlCode::PhoneToggle);
}

void CMainFrame::OnVoiceLine()
{
    LogSent("Sent voice line request");
    m_socketManager.Send(ControlCode::VoiceLineRequest);
}

void CMainFrame::OnServerReboot()
{
    if (MessageBoxA(m_hWnd, "Are you sure you wish to reboot the server?", "Server Reboot?",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    LogSent("Sent server reboot request");
    m_socketManager.Send(ControlCode::RebootRequest);
}

LRESULT CMainFrame::OnTimer(WPARAM id, LPARAM)
{
    if (id == ClientMessage::DialWaitTimer)
        DialWaitTick();
    return 0;
}

void CMainFrame::DialWaitTick()
{
    // The next picture follows from the icon now shown, found back by its handle; an icon outside
    // the loaded five gives None and the "No Icon" box instead of a step.
    int next = DialWait::NextPicture(PictureOf(m_trayIcon.GetIcon()));
    if (next == TrayPicture::None)
        AfxMessageBox("No Icon");
    else
        ShowTray(next, nullptr);
    // On the last tick the step just shown is replaced by OffLine, and the timeout goes to the
    // log.
    if (m_dialWait.Tick()) {
        StopDialWait();
        ShowTray(TrayPicture::OffLine, nullptr);
        LogEvent("Time out occurred while trying to establish connection");
    }
}

void CMainFrame::ShowTrayMenu()
{
    // The menu's state is set when it opens (OnInitMenuPopup).
    m_trayIcon.TrackMenu(GetSubMenu(m_trayMenu.get(), 0));
}

LRESULT CMainFrame::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    // WM_INITMENUPOPUP comes for every popup this window opens; only the tray menu's first popup
    // is set up.
    if (menu != GetSubMenu(m_trayMenu.get(), 0))
        return 0;
    // Every item has a handler, so every item starts enabled; the line state then decides.
    for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i)
        EnableMenuItem(menu, i, MF_BYPOSITION | MF_ENABLED);
    TrayMenuState state = MenuStateFor(m_lineState);
    EnableMenuItem(menu, ID_CONNECT, MF_BYCOMMAND | (state.connect ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, ID_DISCONNECT, MF_BYCOMMAND | (state.disconnect ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, ID_PHONE, MF_BYCOMMAND | (state.phone ? MF_ENABLED : MF_GRAYED));
    // ModifyMenu replaces the item's flags too, so the enabled state is given again with the new
    // text; a null text keeps the current one.
    if (state.phoneText != nullptr)
        ModifyMenuA(menu, ID_PHONE, MF_BYCOMMAND | MF_STRING | (state.phone ? MF_ENABLED : MF_GRAYED), ID_PHONE,
                    state.phoneText);

    // The trace reads the menu back instead of the computed state, so it shows what the user sees;
    // texts past 63 characters are cut in the trace only.
    char phoneText[64] = "";
    GetMenuStringA(menu, ID_PHONE, phoneText, sizeof(phoneText), MF_BYCOMMAND);
    auto enabled = [menu](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) ? 0 : 1; };
    CString text;
    text.Format("menu %s connect=%d disconnect=%d phone=%d text=%s", LineStateName(m_lineState), enabled(ID_CONNECT),
                enabled(ID_DISCONNECT), enabled(ID_PHONE), phoneText);
    Trace(text);
    return 0;
}
