// SharedFileHandler: the SharedDLLs use counts of shared and system files.
#include "SharedFileHandler.h"

#include <windows.h>

#include "FileHandler.h"
#include "InstallJournal.h"

namespace {

const char sharedDllsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
// A count is read as a std::int32_t that is never negative.
const DWORD largestCount = 0x7fffffff;

// The count, or -1 for a missing value or one that is no count (another type or size, or too
// large to be one).
std::int32_t queryCount(HKEY key, const std::string& path)
{
    DWORD count = 0;
    DWORD type = 0;
    DWORD size = sizeof count;
    LONG result = RegQueryValueExA(key, path.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&count), &size);
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof count || count > largestCount)
        return -1;
    return static_cast<std::int32_t>(count);
}

bool setCount(HKEY key, const std::string& path, std::int32_t count)
{
    DWORD value = static_cast<DWORD>(count);
    return RegSetValueExA(key, path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

} // namespace

void SharedFileHandler::increaseCount(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sharedDllsKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    std::int32_t count = queryCount(key, path);
    journal::beforeCount(path);
    if (count < static_cast<std::int32_t>(largestCount))
        setCount(key, path, count < 0 ? 1 : count + 1);
    RegCloseKey(key);
}

std::int32_t SharedFileHandler::decreaseCount(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sharedDllsKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return -1;
    std::int32_t count = queryCount(key, path);
    if (count > 0) {
        --count;
        setCount(key, path, count);
    }
    RegCloseKey(key);
    return count;
}

std::int32_t SharedFileHandler::readCount(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sharedDllsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return -1;
    std::int32_t count = queryCount(key, path);
    RegCloseKey(key);
    return count;
}

bool SharedFileHandler::writeCount(const std::string& path, std::int32_t count)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sharedDllsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    bool written = setCount(key, path, count);
    RegCloseKey(key);
    return written;
}

bool SharedFileHandler::removeCount(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sharedDllsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return true;
    LONG result = RegDeleteValueA(key, path.c_str());
    RegCloseKey(key);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

void SharedFileHandler::undo(const std::string& logLine)
{
    // The file stays while another product still counts it, and when nobody counted it at all.
    if (decreaseCount(logLine) == 0)
        m_files.undo(logLine);
}
