// CWinApp: message loop, registry profile functions, message boxes, extension modules.
#include "App.h"

#include <new>
#include <vector>

#include "CallbackFailure.h"
#include "Handles.h"
#include "Wnd.h"

namespace {

// The one application object, set by its constructor; WinMain returns -1 when none exists.
CWinApp* g_app = nullptr;
std::vector<HINSTANCE> g_extensionModules;

} // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName)
{
    g_app = this;
    // WinMain later replaces this with the instance handle it is passed.
    m_hInstance = GetModuleHandleA(nullptr);
}

CWinApp::~CWinApp()
{
    // The pointer is cleared only while it still names this object, so destroying an older object
    // leaves a newer one registered.
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::Run()
{
    MSG msg;
    int got;
    // GetMessage gives 0 for WM_QUIT and -1 on an error, and both end the loop; after WM_QUIT,
    // msg.wParam holds the code given to PostQuitMessage, e.g. 0 from Exit.
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
        if (got == -1)
            break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        // A handler failed: the failure leaves the loop here, on our side of the system's frames.
        callback::rethrowFailure();
    }
    // The default ExitInstance returns this code.
    m_exitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

int CWinApp::EndAfterFailure()
{
    // Nothing here may allocate: the failure may be the lack of memory itself.
    const char* text = "An unexpected failure has ended the program.";
    try {
        // Rethrowing the exception being handled sorts it: bad_alloc gets its own text, anything
        // else keeps the general one. It needs a current exception, hence the call only from a
        // catch.
        throw;
    } catch (const std::bad_alloc&) {
        text = "Out of memory.";
    } catch (...) {
    }
    // MB_ICONSTOP gives the box its icon, so AfxMessageBox adds none.
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    // A failure in the cleanup is swallowed, so the program still exits with FailureExitCode.
    try {
        ExitInstance(); // the host hangs up its line here
    } catch (...) {
    }
    return FailureExitCode;
}

void CWinApp::SetRegistryKey(const char* company)
{
    m_company = company;
}

CString CWinApp::SectionKeyPath(const char* section) const
{
    // E.g. section "Settings" gives "Software\<company>\<appName>\Settings" under
    // HKEY_CURRENT_USER.
    CString path("Software\\");
    path += m_company;
    path += "\\";
    path += m_pszAppName;
    path += "\\";
    path += section;
    return path;
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) const
{
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SectionKeyPath(section), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return CString(defaultValue);
    DWORD type = 0;
    DWORD size = 0;
    // The first query asks only the size; a missing value or one that is not REG_SZ gives the
    // default.
    if (RegQueryValueExA(key.get(), entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return CString(defaultValue);
    // One byte beyond the stored size, zero-filled; if the value grew between the two queries, the
    // second query fails and the default comes back.
    std::vector<char> buffer(size + 1, '\0');
    if (RegQueryValueExA(key.get(), entry, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return CString(defaultValue);
    buffer[size] = '\0'; // a stored value need not end in a zero
    return CString(buffer.data());
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const
{
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SectionKeyPath(section), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return static_cast<UINT>(defaultValue);
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    // Only a REG_DWORD of exactly four bytes counts; anything else gives the default, and a
    // default of -1 comes back as 4294967295.
    if (RegQueryValueExA(key.get(), entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        return static_cast<UINT>(defaultValue);
    return value;
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value)
{
    UniqueHKey key;
    // The key path is created if it does not exist yet.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SectionKeyPath(section), 0, nullptr, 0, KEY_WRITE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        return FALSE;
    // A null value is stored as an empty string; the size counts the terminating zero.
    const char* text = value ? value : "";
    return RegSetValueExA(key.get(), entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(lstrlenA(text) + 1)) == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value)
{
    UniqueHKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SectionKeyPath(section), 0, nullptr, 0, KEY_WRITE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        return FALSE;
    // Stored as its bit pattern: -1 becomes 0xFFFFFFFF, which GetProfileInt returns as 4294967295.
    DWORD number = static_cast<DWORD>(value);
    return RegSetValueExA(key.get(), entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number)) ==
           ERROR_SUCCESS;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

HINSTANCE AfxGetInstanceHandle()
{
    // Without an application object the program's own module handle is used.
    return g_app ? g_app->m_hInstance : GetModuleHandleA(nullptr);
}

int AfxMessageBox(const char* text, UINT type)
{
    // A box without an icon of its own gets the one that fits its buttons, as users expect.
    if ((type & MB_ICONMASK) == 0)
        type |= ((type & MB_TYPEMASK) == MB_OK || (type & MB_TYPEMASK) == MB_OKCANCEL) ? MB_ICONEXCLAMATION
                                                                                       : MB_ICONQUESTION;
    // Only a main window that exists and is visible owns the box; a hidden frame leaves it without
    // an owner.
    const char* caption = g_app ? g_app->m_pszAppName : "";
    HWND owner = nullptr;
    if (g_app && g_app->m_pMainWnd && IsWindowVisible(g_app->m_pMainWnd->m_hWnd))
        owner = g_app->m_pMainWnd->m_hWnd;
    return MessageBoxA(owner, text, caption, type);
}

int AfxMessageBox(UINT stringId, UINT type)
{
    char text[512] = "";
    // A text longer than the buffer is cut to 511 characters.
    LoadStringA(AfxGetInstanceHandle(), stringId, text, sizeof(text));
    return AfxMessageBox(text, type);
}

bool AfxInitExtensionModule(HINSTANCE module)
{
    char path[MAX_PATH];
    // GetModuleFileName fails for a handle that names no loaded module, so such a module is not
    // recorded.
    if (module == nullptr || GetModuleFileNameA(module, path, sizeof(path)) == 0)
        return false;
    // Called from DllMain, which nothing may be thrown out of.
    try {
        g_extensionModules.push_back(module);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void AfxTermExtensionModule(HINSTANCE module)
{
    // Only the first matching record goes; a module recorded twice needs two calls.
    for (auto it = g_extensionModules.begin(); it != g_extensionModules.end(); ++it) {
        if (*it == module) {
            g_extensionModules.erase(it);
            return;
        }
    }
}
