// RestartList: PendingFileRenameOperations on the NT family, WinInit.Ini [Rename] on Windows 9x.
#include "RestartList.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "Handles.h"
#include "InstallJournalText.h"
#include "InstallLog.h"
#include "WindowsVersion.h"

namespace {

// Opened under HKEY_LOCAL_MACHINE by withdrawPending, with rights both to read and to write back
// its PendingFileRenameOperations value.
const char sessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t pendingValue[] = L"PendingFileRenameOperations";
const char renameHeader[] = "[Rename]\r\n";
const std::size_t renameHeaderLength = sizeof renameHeader - 1;
// WinInit.Ini is no log: anything larger is not read back.
const std::size_t largestWinInit = 1024 * 1024;

// Windows 95, 98 and ME export the wide registry and compare calls only as failing stubs, and
// a program importing them is not to be shipped: they are looked up, and only on NT.
using QueryValueW = LONG(WINAPI*)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
using SetValueW = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);
using DeleteValueW = LONG(WINAPI*)(HKEY, LPCWSTR);
using CompareW = int(WINAPI*)(LCID, DWORD, LPCWSTR, int, LPCWSTR, int);

// Only asks a module already loaded in the process and never loads one, so an absent module or
// export gives null and the caller treats the call as unavailable.
template <class Function>
Function lookUp(const char* module, const char* name)
{
    HMODULE handle = GetModuleHandleA(module);
    return handle == nullptr ? nullptr
                             : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

// Two empty names match and an empty name never matches a non-empty one, without calling the
// comparison; without CompareStringW no two non-empty names match, so no pair is found.
bool sameWideName(const std::wstring& a, const std::wstring& b)
{
    static const CompareW compare = lookUp<CompareW>("kernel32.dll", "CompareStringW");
    if (a.empty() || b.empty())
        return a.empty() && b.empty();
    return compare != nullptr && compare(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                                         b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// With -1 as the length the count includes the terminator: "ab" gives 3, a buffer of 3 is filled,
// and the resize drops the zero to leave 2; a count of 0 (failure) or 1 (empty text) gives an
// empty string.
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

// GetWindowsDirectoryA returns 0 on failure and the needed size when the buffer is too small;
// either case gives an empty path, which every caller takes as no WinInit.Ini.
std::string winInitPath()
{
    char windows[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(windows, length) + "\\WinInit.Ini";
}

} // namespace

namespace restartList {

// Any exception from the version query counts as not NT, so the WinInit.Ini route is taken.
bool onNtFamily()
{
    try {
        return WindowsVersion::query().isNT();
    } catch (...) {
        return false;
    }
}

// GetShortPathNameA fails for a path that does not exist, and then the long path is kept as it is.
std::string shortPath(const std::string& path)
{
    char buffer[MAX_PATH] = {};
    DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? path : std::string(buffer, length);
}

// On NT the entry is filled only when MoveFileExA accepted the delayed operation; elsewhere it
// holds the short paths exactly as written into WinInit.Ini, so that withdrawing matches the same
// line.
RestartEntry schedule(const std::string& source, const std::string& target)
{
    RestartEntry entry;
    if (onNtFamily()) {
        // Without REPLACE_EXISTING the move at the restart would fail on the target still there.
        DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT | (target.empty() ? 0 : MOVEFILE_REPLACE_EXISTING);
        if (MoveFileExA(source.c_str(), target.empty() ? nullptr : target.c_str(), flags)) {
            entry.source = source;
            entry.target = target;
            entry.nt = true;
        }
        return entry;
    }
    // WinInit.Ini is processed before long file names exist.
    std::string to = target.empty() ? std::string("NUL") : shortPath(target);
    std::string from = shortPath(source);
    // Read before the line is added, because afterwards the file and its section always exist.
    int state = winInitState();
    if (addWinInitRename(to, from)) {
        entry.source = from;
        entry.target = to;
        entry.state = state;
    }
    return entry;
}

// The NT pair is withdrawn as the newest of its kind; the WinInit.Ini call takes the target first,
// the order of its line.
bool withdraw(const RestartEntry& entry)
{
    if (!entry.scheduled())
        return true;
    return entry.nt ? withdrawPending(entry.source, entry.target, true)
                    : withdrawWinInit(entry.target, entry.source, entry.state);
}

// A missing wide function, key or value, or a failed read, returns true: the pair cannot be there
// to withdraw.
bool withdrawPending(const std::string& source, const std::string& target, bool newest)
{
    static const QueryValueW query = lookUp<QueryValueW>("advapi32.dll", "RegQueryValueExW");
    static const SetValueW set = lookUp<SetValueW>("advapi32.dll", "RegSetValueExW");
    static const DeleteValueW remove = lookUp<DeleteValueW>("advapi32.dll", "RegDeleteValueW");
    if (query == nullptr || set == nullptr || remove == nullptr)
        return true;
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sessionManagerKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return true;
    DWORD type = 0, size = 0;
    if (query(key.get(), pendingValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0)
        return true;
    // The extra zeroed element keeps the buffer terminated whatever byte count the second read
    // returns.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    if (query(key.get(), pendingValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return true;
    std::wstring value(data.data(), size / sizeof(wchar_t));
    std::wstring rest = removePendingPair(value, widened(source), widened(target), sameWideName, newest);
    // An unchanged value means the pair was not found, and nothing is written.
    if (rest == value)
        return true;
    // When the pair was all the value held, the value itself is deleted; otherwise the rest is
    // written back with the type it was read with.
    LONG result = rest.empty() ? remove(key.get(), pendingValue)
                               : set(key.get(), pendingValue, 0, type, reinterpret_cast<const BYTE*>(rest.data()),
                                     static_cast<DWORD>(rest.size() * sizeof(wchar_t)));
    return result == ERROR_SUCCESS;
}

// A missing or unreadable WinInit.Ini returns true. The last argument to removeWinInitRename is
// true when the [Rename] section was absent before scheduling.
bool withdrawWinInit(const std::string& target, const std::string& source, int state)
{
    std::string path = winInitPath();
    std::string text;
    if (path.empty() || !readWholeFile(path, largestWinInit, text))
        return true;
    std::string rest = removeWinInitRename(text, target, source, (state & JournalEntry::IniSectionExisted) == 0);
    if (rest == text)
        return true;
    // A file made for the entry alone goes with it.
    return (state & JournalEntry::IniFileExisted) == 0 && rest.find_first_not_of(" \t\r\n") == std::string::npos
               ? DeleteFileA(path.c_str()) != FALSE
               : writeWholeFile(path, rest);
}

// Gives 0 when the Windows folder is unknown or WinInit.Ini is absent.
int winInitState()
{
    std::string path = winInitPath();
    std::string text;
    if (path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return 0;
    int state = JournalEntry::IniFileExisted;
    // The header as addWinInitRename finds it: another spelling gets a section of its own.
    if (readWholeFile(path, largestWinInit, text) && text.find(renameHeader) != std::string::npos)
        state |= JournalEntry::IniSectionExisted;
    return state;
}

// Example: an old size of 100 and a 20-byte line give a mapping of 130; a header at 0 puts the
// line at 10, moves the 90 bytes after it to 30, and leaves 120; with no header, the header goes
// at 100, the line at 110, and the size is 130.
bool addWinInitRename(const std::string& target, const std::string& source)
{
    std::string line = target + "=" + source + "\r\n";
    std::string path = winInitPath();
    if (path.empty())
        return false;
    // Share mode 0 keeps others from reading or writing the file while it is rewritten.
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        return false;
    DWORD size = GetFileSize(file.get(), nullptr);
    // Room for the worst case, in which the header has to be appended as well as the line.
    DWORD mapSize = size + static_cast<DWORD>(line.size() + renameHeaderLength);
    bool done = false;
    DWORD newSize = 0;
    // A size that cannot be read skips the mapping, and the function returns false.
    UniqueHandle mapping(size == INVALID_FILE_SIZE
                             ? nullptr
                             : CreateFileMappingA(file.get(), nullptr, PAGE_READWRITE, 0, mapSize, nullptr));
    if (mapping.get() == nullptr)
        return false;
    char* text = static_cast<char*>(MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, mapSize));
    if (text != nullptr) {
        // The mapped text has no terminating zero: the search stays inside the old size.
        std::size_t at = std::string::npos;
        // An empty file never enters the loop, so it gets the header and the line.
        for (std::size_t i = 0; i + renameHeaderLength <= size; ++i)
            if (std::memcmp(text + i, renameHeader, renameHeaderLength) == 0) {
                at = i;
                break;
            }
        std::size_t insert;
        if (at != std::string::npos) {
            insert = at + renameHeaderLength;
            // The ranges overlap, hence memmove; the mapping's extra length gives the moved tail
            // its room.
            std::memmove(text + insert + line.size(), text + insert, size - insert);
            newSize = size + static_cast<DWORD>(line.size());
        } else {
            std::memcpy(text + size, renameHeader, renameHeaderLength);
            insert = size + renameHeaderLength;
            newSize = mapSize;
        }
        std::memcpy(text + insert, line.data(), line.size());
        done = UnmapViewOfFile(text) != FALSE;
    }
    // The mapping is closed first because SetEndOfFile fails on a file that still has an open
    // mapping.
    mapping.reset();
    // The mapping made the file mapSize long; it ends where its text ends.
    SetFilePointer(file.get(), static_cast<LONG>(done ? newSize : size), nullptr, FILE_BEGIN);
    SetEndOfFile(file.get());
    return done;
}

} // namespace restartList
