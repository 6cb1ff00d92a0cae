// SetupWindow: splash and background, and the wizard flow driven by SetupCommand codes.
#include "SetupWindow.h"

#include <shellapi.h>

#include <string>
#include <utility>

#include "BackgroundPainter.h"
#include "FinishPage.h"
#include "Gdi.h"
#include "Handles.h"
#include "InstallThread.h"
#include "LanguagePage.h"
#include "LicensePage.h"
#include "ProcessPage.h"
#include "ProgramGroupPage.h"
#include "ReadmePage.h"
#include "RecordFields.h"
#include "RegistryHandler.h"
#include "ReinstallPage.h"
#include "SetupApp.h"
#include "SetupContext.h"
#include "StartPage.h"
#include "TargetDirPage.h"
#include "UserInfoPage.h"
#include "WelcomePage.h"
#include "WindowsVersion.h"
#include "WizardFlow.h"

namespace {

// Builds a factory for Page around the context and hands it to runPageDialog with the page's
// dialog template id; the result is whatever that returns, for example CmdNext.
template <class Page>
INT_PTR runPage(SetupContext& context, HWND owner)
{
    PageFactory<Page> factory(context);
    return runPageDialog(Page::IDD, owner, factory);
}

// A registry key opened only for querying values; isOpen reports whether the open succeeded.
class RegistryKey {
public:
    RegistryKey(HKEY root, const std::string& path)
    {
        // When opening fails, the handle is let go without being closed, so the key counts as not
        // open.
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, m_key.put()) != ERROR_SUCCESS)
            m_key.release();
    }

    bool isOpen() const { return m_key.valid(); }
    void close() { m_key.reset(); }
    // At most 260 bytes, as the value was written.
    bool readText(const char* name, std::string& text) const
    {
        // One byte larger than size allows, and zero-filled, so text stays terminated even when
        // the stored value fills all 260 bytes.
        char buffer[261] = {};
        DWORD size = 260;
        DWORD type = 0;
        if (!m_key.valid() || RegQueryValueExA(m_key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                                               &size) != ERROR_SUCCESS)
            return false;
        text = buffer;
        return true;
    }

private:
    UniqueHKey m_key;
};

// Windows NT restarts only for a process whose shutdown privilege is switched on; the user
// holds it, but it starts switched off. Windows 95, 98 and ME have no privileges.
void enableShutdownPrivilege()
{
    if (!WindowsVersion::query().isNT())
        return;
    UniqueHandle token;
    // When opening fails, the token handle is let go without being closed, because none was
    // opened.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) {
        token.release();
        return;
    }
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // A failed lookup or adjustment is ignored; the restart asked for in close() may then be
    // refused.
    if (LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
}

// Starts commandLine in folder, or in the current folder when folder is empty, and returns true
// once the process exists. It does not wait, and both handles are closed on return.
bool startProcess(const std::string& commandLine, const std::string& folder)
{
    // CreateProcessA may write into its command line, so it is given a modifiable copy.
    std::string line = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return false;
    UniqueHandle thread(process.hThread);
    UniqueHandle child(process.hProcess);
    return true;
}

} // namespace

SetupWindow::SetupWindow(SetupContext& context) : m_context(context), m_unattended(context.unattended())
{
}

// The readme wait thread object goes first, and then the painted background bitmap is replaced
// with an empty one.
SetupWindow::~SetupWindow()
{
    m_readmeWait.reset();
    m_backBuffer.replace(UniqueHBitmap());
}

bool SetupWindow::onCreate()
{
    // Without a splash, the wizard starts through a posted CmdStart, which is handled only after
    // creation has finished.
    if (m_unattended || !m_context.variableIsTrue("DlgSplashWindow")) {
        post(CmdStart);
        return true;
    }
    registerWindowClass(CS_HREDRAW | CS_VREDRAW, splashWindowClassName(), LoadCursor(nullptr, IDC_ARROW),
                        reinterpret_cast<HBRUSH>(1), instanceHandle(), nullptr, nullptr);
    std::string path = m_context.getVariable("SplWBitmap_Pathname");
    // If the picture fails to load or the window cannot be made, the splash is skipped and setup
    // still starts.
    if (m_splash.create(m_window, path.c_str())) {
        ShowWindow(m_splash.handle(), SW_SHOW);
        // The splash stays up for two seconds; onTimer then hides it and starts the wizard.
        setTimer(2000);
    } else {
        post(CmdStart);
    }
    return true;
}

void SetupWindow::onTimer()
{
    // Killed first so that the timer acts once instead of firing every 2000 ms.
    killTimer();
    post(CmdStart);
    ShowWindow(m_splash.handle(), SW_HIDE);
}

void SetupWindow::onSize(int width, int height)
{
    m_backBuffer.width = width;
    m_backBuffer.height = height;
    WindowDc windowDc(m_window);
    // The whole background is painted into an off-screen bitmap once per size change; onPaint only
    // copies it to the screen.
    UniqueHBitmap bitmap(CreateCompatibleBitmap(windowDc.get(), width, height));
    {
        // The inner block deletes the memory DC and deselects the bitmap before the bitmap is
        // stored in the back buffer.
        UniqueCreatedDc memory(CreateCompatibleDC(windowDc.get()));
        SelectedObject selection(memory.get(), bitmap.get());
        BackgroundPainter(m_context).paint(memory.get(), width, height);
    }
    m_backBuffer.replace(std::move(bitmap));
}

void SetupWindow::onPaint()
{
    PaintDc dc(m_window);
    // Before the first WM_SIZE there is no buffer, and nothing is drawn.
    if (m_backBuffer.get() != nullptr) {
        UniqueCreatedDc memory(CreateCompatibleDC(dc.get()));
        SelectedObject selection(memory.get(), m_backBuffer.get());
        BITMAP info = {};
        GetObjectA(m_backBuffer.get(), sizeof info, &info);
        BitBlt(dc.get(), 0, 0, info.bmWidth, info.bmHeight, memory.get(), 0, 0, SRCCOPY);
    }
}

// Codes arrive both as WM_COMMAND ids and as messages numbered at or above WM_USER (see
// WindowBase::dispatch).
void SetupWindow::onCommand(int code)
{
    switch (code) {
    case CmdClose:
        close();
        break;
    case CmdStart:
        start();
        break;
    case CmdNext:
        // Next and Back send the show command instead of posting it, so the next page's dialog
        // runs inside this handler.
        send(wizard::showCommandForPage(m_context.nextEnabledPage()));
        break;
    case CmdBack:
        send(wizard::showCommandForPage(m_context.previousEnabledPage()));
        break;
    case CmdFinalActions:
        finalActions();
        break;
    case CmdReadmeClosed:
        runApplicationAndClose();
        break;
    default:
        // Any other code that maps to a page shows that page; codes that map to no page are
        // ignored.
        if (wizard::pageForShowCommand(code) >= 0)
            showPage(wizard::pageForShowCommand(code));
        break;
    }
}

void SetupWindow::start()
{
    if (!m_unattended && m_context.variableIsTrue("DlgSetupWindow")) {
        ShowWindow(m_window, SW_SHOWMAXIMIZED);
        UpdateWindow(m_window);
    }
    // Unattended runs skip the requirement checks entirely.
    if (!m_unattended && !checkSystemRequirements())
        return;
    send(wizard::showCommandForPage(m_context.startPage()));
}

bool SetupWindow::checkSystemRequirements()
{
    WindowsVersion version = WindowsVersion::query();
    if (m_context.variableIsTrue("SysReqAnyWindows"))
        return true;
    // With SysReqAbortInstallation, the first unmet row shows an error and ends setup. Without it,
    // each unmet row only shows a warning and setup goes on.
    bool abort = m_context.variableIsTrue("SysReqAbortInstallation");
    std::size_t count = 0;
    const wizard::RequirementRow* rows = wizard::requirementRows(count);
    std::string caption = m_context.message(1);
    for (std::size_t i = 0; i < count; ++i) {
        // A row is unmet only when the running Windows matches it and its variable is not true; a
        // matching row whose variable is true is skipped.
        if (!(version.*rows[i].matches)() || m_context.variableIsTrue(rows[i].variable))
            continue;
        if (abort) {
            MessageBoxA(nullptr, m_context.formatMessage(21, rows[i].name).c_str(), caption.c_str(), MB_ICONERROR);
            post(CmdClose);
            return false;
        }
        MessageBoxA(nullptr, m_context.formatMessage(22, rows[i].name).c_str(), caption.c_str(), MB_ICONWARNING);
    }
    return true;
}

void SetupWindow::showPage(int page)
{
    m_context.setCurrentPage(page);
    INT_PTR result = -1;
    switch (page) {
    case PageLanguage:
        result = runPage<LanguagePage>(m_context, m_window);
        break;
    case PageWelcome:
        result = runPage<WelcomePage>(m_context, m_window);
        break;
    case PageLicense:
        result = runPage<LicensePage>(m_context, m_window);
        break;
    case PageReadme:
        result = runPage<ReadmePage>(m_context, m_window);
        break;
    case PageUserInfo:
        result = runPage<UserInfoPage>(m_context, m_window);
        break;
    case PageTargetDirectory:
        result = runPage<TargetDirPage>(m_context, m_window);
        break;
    case PageProgramGroup:
        result = runPage<ProgramGroupPage>(m_context, m_window);
        break;
    case PageStart:
        result = runPage<class StartPage>(m_context, m_window);
        break;
    case PageProcess:
        result = runPage<ProcessPage>(m_context, m_window);
        break;
    case PageFinish:
        result = runPage<FinishPage>(m_context, m_window);
        break;
    default:
        break;
    }
    // A dialog that could not be made has no result: the wizard ends.
    bool known = result == CmdNext || result == CmdBack || result == CmdClose;
    // Any other result, including the -1 of a page number with no dialog, ends the wizard through
    // CmdClose.
    post(known ? static_cast<UINT>(result) : static_cast<UINT>(CmdClose));
}

void SetupWindow::finalActions()
{
    // In an Imitation run nothing is opened or started; the window simply closes.
    if (m_context.variableIsTrue("Imitation")) {
        post(CmdClose);
        return;
    }
    m_context.setCurrentPage(PageFinalActions);
    // When the readme opens and its wait thread starts, closing waits: the thread's
    // CmdReadmeClosed later calls runApplicationAndClose.
    if (m_context.viewReadme()) {
        std::string path = m_context.getVariable("FinalReadmePathname");
        SHELLEXECUTEINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = path.c_str();
        info.nShow = SW_SHOWNORMAL;
        if (ShellExecuteExA(&info)) {
            // Owned at once, so the process handle is closed if make_unique or start throws.
            UniqueHandle viewer(info.hProcess);
            try {
                m_readmeWait = std::make_unique<ReadmeWaitThread>(m_window, std::move(viewer));
                m_readmeWait->start();
                return;
            } catch (const thread::GenericError&) {
                // The handle goes with the thread object, or stayed with viewer if none was made.
                m_readmeWait.reset();
            }
        }
    }
    // Reached when no readme is wanted, when it cannot be opened, or when its wait thread cannot
    // start.
    runApplicationAndClose();
}

void SetupWindow::runApplicationAndClose()
{
    m_context.setCurrentPage(PageFinalActions);
    if (m_context.runApplication()) {
        std::string path = m_context.getVariable("Application_Pathname");
        std::string folder = wizard::folderOf(path);
        if (!wizard::startsDirectly(path)) {
            // A path that does not start directly goes through the shell, with the application's
            // folder as its working directory.
            SHELLEXECUTEINFOA info = {};
            info.cbSize = sizeof info;
            info.fMask = SEE_MASK_NOCLOSEPROCESS;
            info.lpFile = path.c_str();
            info.lpDirectory = folder.c_str();
            info.nShow = SW_SHOWNORMAL;
            // The process handle is of no use here, but it must not stay open.
            if (ShellExecuteExA(&info))
                UniqueHandle unused(info.hProcess);
        } else {
            // A failure to start is not reported; setup closes either way.
            startProcess(path, folder);
        }
    }
    post(CmdClose);
}

void SetupWindow::close()
{
    if (rebootRequired) {
        // Switched on before the question, so that Yes is not refused on Windows NT.
        enableShutdownPrivilege();
        // Message 11 is the question and message 10 its caption.
        int answer = MessageBoxA(m_window, m_context.message(11).c_str(), m_context.message(10).c_str(),
                                 MB_YESNO | MB_ICONQUESTION);
        // ExitWindowsEx only begins the restart; WM_CLOSE is still posted so the window ends
        // normally.
        if (answer == IDYES)
            ExitWindowsEx(EWX_REBOOT, 0);
    }
    // DefWindowProcA turns WM_CLOSE into destruction of the window, and its WM_DESTROY ends the
    // message loop through AppWindow::onDestroy.
    PostMessageA(m_window, WM_CLOSE, 0, 0);
}

bool SetupWindow::checkEarlierInstallation()
{
    // Setup writes no UserData key for a product without a name of its own (see InstallThread).
    if (!isKeyName(m_context.companyName()) || !isKeyName(m_context.productName()) ||
        !isKeyName(m_context.productVersion()))
        return true;
    // The key is RegistryHandler::userDataKey\company\product\version under HKEY_LOCAL_MACHINE;
    // company A, product B and version 1 give userDataKey\A\B\1.
    std::string path = std::string(RegistryHandler::userDataKey) + "\\" + m_context.companyName() + "\\" +
                       m_context.productName() + "\\" + m_context.productVersion();
    RegistryKey userData(HKEY_LOCAL_MACHINE, path);
    // Without the key there is no earlier installation, and setup goes on.
    if (!userData.isOpen())
        return true;
    // Shown with no owner, because the setup window does not exist yet.
    INT_PTR answer = runPage<ReinstallPage>(m_context, nullptr);
    if (answer == CmdReinstallUninstall) {
        userData.close();
        RegistryKey uninstall(HKEY_LOCAL_MACHINE, std::string(uninstallKey) + "\\" + m_context.productName());
        std::string command;
        // Setup ends (false) only when the uninstall command was read and started. Otherwise a
        // warning is shown and setup continues as a fresh installation.
        if (uninstall.readText("UninstallString", command) &&
            startProcess(command, wizard::folderOf(wizard::uninstallProgram(command))))
            return false;
        MessageBoxA(nullptr, m_context.getVariable("ReinstallDialogError1").c_str(), "Setup", MB_ICONWARNING);
        return true;
    }
    // Keep makes the earlier folder and shortcut folder both the defaults and the current values;
    // a missing value leaves its setting unchanged.
    if (answer == CmdReinstallKeep) {
        std::string text;
        if (userData.readText("AppDir", text)) {
            m_context.setVariable("DefaultInstallationPath", text);
            m_context.setAppDir(text);
        }
        if (userData.readText("AppShortcutFolder", text)) {
            m_context.setVariable("DefaultShortcutFolderName", text);
            m_context.setOutputProgramGroup(text);
        }
        return true;
    }
    // Any other answer, such as a dialog that was closed or could not be made, ends setup.
    return false;
}
