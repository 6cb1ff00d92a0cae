// CMainFrame: start-up, the request handlers, the dial-up outcomes and the tray commands.
#include "MainFrm.h"

#include "ClientsDlg.h"
#include "SystemRestart.h"
#include "TelvaneHost.h"
#include "Tools.h"

namespace {

// Each request message arrives from the socket manager with the sending connection's pointer as
// wParam; this turns it back into that pointer.
ControlSocket* AsSocket(WPARAM wParam)
{
    return reinterpret_cast<ControlSocket*>(wParam);
}

} // namespace

// The tray uses the IDR_TRAY_MENU menu, and the status list shows one icon per log kind: received,
// sent and event, in that order.
CMainFrame::CMainFrame()
    : CTrayFrame(
          IDR_TRAY_MENU,
          {IDD_STATUS, IDC_STATUS_LIST, {IDI_KIND_RECEIVED, IDI_KIND_SENT, IDI_KIND_EVENT}, ILC_COLOR8 | ILC_MASK, 5})
{
}

LRESULT CMainFrame::OnCreate(WPARAM wParam, LPARAM lParam)
{
    // A -1 from default creation aborts the window, so none of the set-up below runs.
    if (DefWindowProc(WM_CREATE, wParam, lParam) == -1)
        return -1;

    CreateTray();
    m_trayIcon.SetIcon(LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDI_TRAY)), "");

    // The four dial-up outcomes come back as HostMessage codes that the message map routes to the
    // OnDial handlers.
    m_dialup.SetNotifyWnd(this);
    m_dialup.SetConnectedMessage(HostMessage::DialConnected);
    m_dialup.SetDisconnectedMessage(HostMessage::DialDisconnected);
    m_dialup.SetProgressMessage(HostMessage::DialProgress);
    m_dialup.SetErrorMessage(HostMessage::DialError);
    m_dialup.CreateNotifyWindow();

    UINT port = HostApp().GetListeningPort();
    // The logged port is the configured one, whether or not listening succeeded.
    m_socketManager.StartListening(port);

    CString text;
    text.Format("Host initialised, clients can connect on port %u", port);
    LogEvent(text);
    return 0;
}

LRESULT CMainFrame::OnDestroy(WPARAM wParam, LPARAM lParam)
{
    m_statusLog.Clear();
    // The line is hung up on exit so it does not stay dialled with nobody to end it.
    m_dialup.HangUp();
    return DefWindowProc(WM_DESTROY, wParam, lParam);
}

// The format must take the host name (%s) before the port (%u); the name is resolved again on
// every call.
CString CMainFrame::PeerText(const char* format, ControlSocket* socket)
{
    CString address = socket->PeerAddress();
    CString name = CTools::ResolveHostName(address);
    CString text;
    text.Format(format, name.GetString(), socket->PeerPort());
    return text;
}

bool CMainFrame::IsOpen(ControlSocket* socket) const
{
    // A closed connection's object is deleted by the manager, so a stored pointer is only used
    // once it is found among the open connections.
    return socket != nullptr && m_socketManager.Connections().Find(socket) >= 0;
}

void CMainFrame::SendToAll(int32_t code)
{
    const CPtrArray& connections = m_socketManager.Connections();
    for (int i = 0; i < connections.GetSize(); ++i)
        m_socketManager.ConnectionAt(i)->SendCode(code);
}

LRESULT CMainFrame::OnPing(WPARAM wParam, LPARAM)
{
    ControlSocket* sender = AsSocket(wParam);
    LogReceived(PeerText("Received ping from %s on port %u", sender));
    // The reply is Ping followed by the line state: on-line if anyone uses the line, otherwise
    // phone-in-use if that flag is set, otherwise off-line.
    int32_t answer[2] = {ControlCode::Ping, ControlCode::LineOffLine};
    if (!m_users.IsEmpty())
        answer[1] = ControlCode::LineOnLine;
    else if (m_phoneInUse)
        answer[1] = ControlCode::LinePhoneInUse;
    // Both units in one send: sent apart, the second would wait for the client's delayed
    // acknowledgement of the first.
    sender->SendCodes(answer, 2);
    return 0;
}

LRESULT CMainFrame::OnConnectRequest(WPARAM wParam, LPARAM)
{
    ControlSocket* sender = AsSocket(wParam);
    LogReceived(PeerText("Received connect request from %s on port %u", sender));
    // While a dial is under way, further connect requests get no answer at all.
    if (m_dialup.GetState() == Dialing)
        return 0;
    // A repeated request from a current user is ignored, so it is never added twice.
    if (IsUser(sender))
        return 0;
    // The line is already up: the requester joins the users at once, without dialling again.
    if (!m_users.IsEmpty()) {
        if (m_dialup.GetState() != Connected)
            LogEvent("Expected to be connected, but wasn't");
        sender->SendCode(ControlCode::DialupEstablished);
        m_users.Add(sender);
        return 0;
    }

    CTelvaneHostApp& app = HostApp();
    CString entry = app.GetDialupConnection();
    CString text;
    text.Format("Attempting to connect to dial-up connection: %s", entry.GetString());
    LogEvent(text);
    // Only one requester is remembered; OnDialConnected or OnDialError answers it later.
    m_pendingRequester = sender;
    // The fields hold 256 characters; longer settings are cut rather than overrun them.
    lstrcpynA(m_dialup.EntryName(), entry, CDialupConnection::MaxNameLength + 1);
    lstrcpynA(m_dialup.UserName(), app.GetUsername(), CDialupConnection::MaxNameLength + 1);
    lstrcpynA(m_dialup.Password(), app.GetPassword(), CDialupConnection::MaxNameLength + 1);
    m_dialup.Dial();
    return 0;
}

LRESULT CMainFrame::OnDisconnectRequest(WPARAM wParam, LPARAM)
{
    ControlSocket* sender = AsSocket(wParam);
    // Requests from non-users do nothing. The manager sends one for every closed connection, so
    // closing a non-user has no effect here.
    int index = m_users.Find(sender);
    if (index < 0)
        return 0;
    m_users.RemoveAt(index);
    LogReceived(PeerText("Received disconnect request from %s on port %u", sender));
    // Only the last user's departure hangs up. Any other leaver is told the line stays on-line,
    // because others still use it.
    if (m_users.IsEmpty()) {
        if (m_dialup.HangUp() != 0) {
            LogEvent("Failed to hang up the connection");
            sender->SendCode(ControlCode::HangUpFailed);
        }
    } else {
        sender->SendCode(ControlCode::LineOnLine);
    }
    return 0;
}

LRESULT CMainFrame::OnConnectionGone(WPARAM wParam, LPARAM)
{
    // A requester whose connection closed during the dial gets no answer when it ends.
    if (m_pendingRequester == AsSocket(wParam))
        m_pendingRequester = nullptr;
    return 0;
}

LRESULT CMainFrame::OnPhoneToggle(WPARAM, LPARAM)
{
    LogReceived("Received phone in use request");
    // The code sent is the state after the toggle. For example, with m_phoneInUse true, everybody
    // hears LineOffLine and the flag becomes false.
    SendToAll(m_phoneInUse ? ControlCode::LineOffLine : ControlCode::LinePhoneInUse);
    m_phoneInUse = !m_phoneInUse;
    return 0;
}

LRESULT CMainFrame::OnVoiceLineRequest(WPARAM, LPARAM)
{
    // Only users of the line hear of a voice-line request.
    for (int i = 0; i < m_users.GetSize(); ++i)
        static_cast<ControlSocket*>(m_users[i])->SendCode(ControlCode::VoiceLineRequest);
    return 0;
}

LRESULT CMainFrame::OnRebootRequest(WPARAM, LPARAM)
{
    LogReceived("Server reboot requested");
    // The listener closes first, so no client can join while the connections are being ended.
    m_socketManager.CloseListener();
    const CPtrArray& connections = m_socketManager.Connections();
    for (int i = 0; i < connections.GetSize(); ++i) {
        ControlSocket* connection = m_socketManager.ConnectionAt(i);
        connection->SendCode(ControlCode::LineOffLine);
        connection->Close();
        // Each connection goes through the disconnect handler, so the departure of the last user
        // hangs up the line before the restart.
        SendMessage(ControlCode::DisconnectRequest, reinterpret_cast<WPARAM>(connection));
    }
    LogEvent("About to reboot server");
    if (!RestartSystem())
        LogEvent("Unable to reboot server");
    return 0;
}

LRESULT CMainFrame::OnDialConnected(WPARAM, LPARAM)
{
    CString text;
    text.Format("Sucessfully established dial up connection to %s", m_dialup.EntryName());
    // The pending requester is cleared before any other step, so a later error or disconnect
    // cannot answer it a second time.
    ControlSocket* requester = m_pendingRequester;
    m_pendingRequester = nullptr;
    if (!IsOpen(requester)) {
        // The client that asked for the line has gone during the dial. Nobody would use the
        // line and nobody could end it, so it is hung up again; everybody hears LineOffLine.
        LogEvent(text);
        LogEvent("The client that requested the connection has gone; hanging up");
        m_dialup.HangUp();
        return 0;
    }
    // The requester becomes a user and is told the dial succeeded; every other client only hears
    // that the line is on-line.
    requester->SendCode(ControlCode::DialupEstablished);
    m_users.Add(requester);
    const CPtrArray& connections = m_socketManager.Connections();
    for (int i = 0; i < connections.GetSize(); ++i) {
        ControlSocket* connection = m_socketManager.ConnectionAt(i);
        if (connection != requester)
            connection->SendCode(ControlCode::LineOnLine);
    }
    LogEvent(text);
    return 0;
}

LRESULT CMainFrame::OnDialDisconnected(WPARAM, LPARAM)
{
    // All clients hear the line is off, and nobody counts as a user any more.
    SendToAll(ControlCode::LineOffLine);
    m_users.RemoveAll();
    CString text;
    text.Format("Disconnected from connection: %s", m_dialup.EntryName());
    LogEvent(text);
    return 0;
}

LRESULT CMainFrame::OnDialError(WPARAM, LPARAM)
{
    CString text;
    text.Format("Connect failed because: %s", m_dialup.GetLastErrorText().GetString());
    LogEvent(text);
    // Only a requester that is still connected is told of the failure; then the failure is handled
    // like a disconnection.
    if (IsOpen(m_pendingRequester))
        m_pendingRequester->SendCode(ControlCode::ConnectFailed);
    m_pendingRequester = nullptr;
    OnDialDisconnected(0, 0);
    return 0;
}

void CMainFrame::OnHangUp()
{
    LogEvent("Global disconnect requested");
    SendToAll(ControlCode::LineOffLine);
    // Users are cleared before the hang-up, so even a failed hang-up leaves nobody counted on the
    // line.
    m_users.RemoveAll();
    if (m_dialup.HangUp() != 0) {
        CString text("Unable to hang up connection because: ");
        text += m_dialup.GetLastErrorText();
        LogEvent(text);
    } else {
        LogEvent("Successfully hung up connection");
    }
}

void CMainFrame::ShowTrayMenu()
{
    HMENU popup = GetSubMenu(m_trayMenu.get(), 0);
    if (popup == nullptr)
        return;
    // Hang up is greyed out while nobody uses the line.
    EnableMenuItem(popup, ID_HANG_UP, MF_BYCOMMAND | (m_users.IsEmpty() ? MF_GRAYED : MF_ENABLED));
    m_trayIcon.TrackMenu(popup);
}

void CMainFrame::OnViewClients()
{
    // The dialog is given the live user list and runs modally.
    CClientsDlg dialog(m_users, this);
    dialog.DoModal();
}
