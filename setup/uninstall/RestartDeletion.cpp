// RestartDeletion: the restart's list of deletions, written as setup writes replacements.
#include "RestartDeletion.h"

#include <vector>

#include "FileReplacer.h"
#include "Handles.h"
#include "SetupExceptions.h"
#include "WholeFile.h"
#include "WindowsVersion.h"

namespace {

const wchar_t sessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t pendingOperations[] = L"PendingFileRenameOperations";
const std::string renameHeader = "[Rename]\r\n";
// WinInit.Ini is no log: anything larger is not read back.
const unsigned long largestWinInit = 1024 * 1024;

bool onNtFamily()
{
    try {
        return WindowsVersion::query().isNT();
    } catch (const WinException&) {
        // Should the version be unknown, WinInit.Ini is used: NT never reads it, and it harms nothing.
        return false;
    }
}

std::string shortPath(const std::string& path)
{
    char buffer[MAX_PATH];
    DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

std::wstring widened(const std::string& text)
{
    int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 1)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

// The form the list holds a path in: the NT name of the DOS path.
std::wstring ntName(const std::string& path)
{
    std::wstring wide = widened(path);
    if (wide.compare(0, 2, L"\\\\") == 0)
        return L"\\??\\UNC\\" + wide.substr(2);
    return L"\\??\\" + wide;
}

// The value is a list of pairs (source, target; an empty target deletes), each string ending in
// a zero, and the list itself in one more. Read as a whole through the wide functions, so that
// the entries of others come back unchanged whatever their characters.
void withdrawPending(const std::string& path)
{
    UniqueHKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, sessionManager, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), pendingOperations, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ)
        return;
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.get(), pendingOperations, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        return;
    std::vector<std::wstring> strings;
    std::size_t count = size / sizeof(wchar_t);
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start;
        while (end < count && data[end] != L'\0')
            ++end;
        strings.emplace_back(data.data() + start, end - start);
        start = end + 1;
    }
    // The list's own closing zero reads as one more empty string after the last pair.
    if (strings.size() % 2 == 1 && strings.back().empty())
        strings.pop_back();
    std::wstring name = ntName(path);
    for (std::size_t pair = strings.size() / 2; pair-- > 0;) {
        const std::wstring& source = strings[2 * pair];
        if (!strings[2 * pair + 1].empty() ||
            CompareStringW(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, source.c_str(), static_cast<int>(source.size()),
                           name.c_str(), static_cast<int>(name.size())) != CSTR_EQUAL)
            continue;
        strings.erase(strings.begin() + static_cast<std::ptrdiff_t>(2 * pair),
                      strings.begin() + static_cast<std::ptrdiff_t>(2 * pair + 2));
        if (strings.empty()) {
            RegDeleteValueW(key.get(), pendingOperations);
            return;
        }
        std::wstring joined;
        for (const std::wstring& text : strings)
            joined += text + L'\0';
        joined += L'\0';
        RegSetValueExW(key.get(), pendingOperations, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(joined.data()),
                       static_cast<DWORD>(joined.size() * sizeof(wchar_t)));
        return;
    }
}

std::string winInitPath()
{
    char windows[MAX_PATH];
    UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(windows, length) + "\\WinInit.Ini";
}

// Lines are added at the top of [Rename], so the first one found is the newest.
void withdrawWinInit(const std::string& shortForm)
{
    std::string path = winInitPath();
    std::string text;
    bool found = false;
    if (path.empty() || !readWholeFile(path, text, found, largestWinInit))
        return;
    std::size_t at = text.find(renameHeader);
    if (at == std::string::npos)
        return;
    std::string line = "NUL=" + shortForm + "\r\n";
    for (std::size_t start = at + renameHeader.size(); start < text.size() && text[start] != '[';) {
        std::size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end + 2;
        if (end - start == line.size() && lstrcmpiA(text.substr(start, end - start).c_str(), line.c_str()) == 0) {
            text.erase(start, end - start);
            // A file made for this entry alone goes with it.
            if (text == renameHeader)
                DeleteFileA(path.c_str());
            else
                rewriteFile(path, text);
            return;
        }
        start = end;
    }
}

} // namespace

RestartEntry deleteAtRestart(const std::string& path)
{
    RestartEntry entry;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return entry;
    if (onNtFamily()) {
        if (MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
            entry.path = path;
            entry.nt = true;
        }
        return entry;
    }
    // WinInit.Ini is processed before long file names exist.
    std::string shortForm = shortPath(path);
    if (!shortForm.empty() && FileReplacer::addWinInitRename("NUL", shortForm))
        entry.path = shortForm;
    return entry;
}

void withdrawRestartEntry(const RestartEntry& entry)
{
    if (entry.path.empty())
        return;
    if (entry.nt)
        withdrawPending(entry.path);
    else
        withdrawWinInit(entry.path);
}
