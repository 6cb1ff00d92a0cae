// PathForms: long path names through GetLongPathNameA where it exists, else step by step.
#include "PathForms.h"

#include "Handles.h"

namespace {

// Turns a path that may hold short (8.3) steps into its long spelling, and compares paths.
// longPathForm calls GetLongPathNameA, looked up in kernel32 at run time, and falls back to
// longPathFormBySearch when it is absent. The fallback walks the steps after the root, swapping
// each for the name FindFirstFileA reports. On any failure both return the path as given. samePath
// and pathInside compare without regard to case.
typedef DWORD(WINAPI* GetLongPathNameFunction)(LPCSTR, LPSTR, DWORD);

GetLongPathNameFunction systemLongPathName()
{
    // Looked up once, on the first call; null where kernel32 has no such export.
    static GetLongPathNameFunction function = reinterpret_cast<GetLongPathNameFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetLongPathNameA")));
    return function;
}

// Where the steps begin: after "C:\" or after "\\server\share\"; 0 when there is no such root.
std::size_t rootLength(const std::string& path)
{
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\')
        return 3;
    if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
        std::size_t server = path.find('\\', 2);
        if (server == std::string::npos)
            return 0;
        std::size_t share = path.find('\\', server + 1);
        // For "\\srv\share\a" the server ends at 5 and the share at 11, so the steps begin at 12;
        // "\\srv\share" alone gives 0.
        return share == std::string::npos ? 0 : share + 1;
    }
    return 0;
}

} // namespace

std::string longPathFormBySearch(const std::string& path)
{
    std::size_t start = rootLength(path);
    if (start == 0)
        return path;
    std::string result = path.substr(0, start);
    while (start < path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        std::string step = path.substr(start, end - start);
        // A wildcard would let FindFirstFileA match some other name; an empty step comes from a
        // doubled backslash.
        if (step.empty() || step.find_first_of("*?") != std::string::npos)
            return path;
        WIN32_FIND_DATAA found;
        if (!UniqueFind(FindFirstFileA((result + step).c_str(), &found)).valid())
            return path;
        result += found.cFileName;
        if (end < path.size())
            result += '\\';
        start = end + 1;
    }
    return result;
}

std::string longPathForm(const std::string& path)
{
    GetLongPathNameFunction function = systemLongPathName();
    if (function == nullptr)
        return longPathFormBySearch(path);
    char buffer[MAX_PATH];
    DWORD length = function(path.c_str(), buffer, sizeof buffer);
    // A length of at least the buffer's size means the long form needs more room, so the path
    // stays as given.
    if (length == 0 || length >= sizeof buffer)
        return path;
    return std::string(buffer, length);
}

bool samePath(const std::string& a, const std::string& b)
{
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

bool pathInside(const std::string& path, const std::string& folder)
{
    // At least one character must follow the separator, so a folder is not inside itself, and
    // "C:\ab" is not inside "C:\a".
    return path.size() > folder.size() + 1 && path[folder.size()] == '\\' &&
           samePath(path.substr(0, folder.size()), folder);
}
