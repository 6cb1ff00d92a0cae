// SharedFileHandler: the SharedDLLs use counts of shared and system files.
#include "SharedFileHandler.h"

#include <windows.h>

#include "FileHandler.h"
#include "Handles.h"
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
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sharedDllsKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return;
    std::int32_t count = queryCount(key.get(), path);
    journal::beforeCount(path);
    if (count < static_cast<std::int32_t>(largestCount))
        setCount(key.get(), path, count < 0 ? 1 : count + 1);
}

std::int32_t SharedFileHandler::decreaseCount(const std::string& path)
{
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sharedDllsKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return -1;
    std::int32_t count = queryCount(key.get(), path);
    if (count > 0) {
        --count;
        setCount(key.get(), path, count);
    }
    return count;
}

std::int32_t SharedFileHandler::readCount(const std::string& path)
{
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sharedDllsKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return -1;
    std::int32_t count = queryCount(key.get(), path);
    return count;
}

bool SharedFileHandler::writeCount(const std::string& path, std::int32_t count)
{
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sharedDllsKey, 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS)
        return false;
    bool written = setCount(key.get(), path, count);
    return written;
}

bool SharedFileHandler::removeCount(const std::string& path)
{
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sharedDllsKey, 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS)
        return true;
    LONG result = RegDeleteValueA(key.get(), path.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

void SharedFileHandler::undo(const std::string& logLine)
{
    // The file stays while another product still counts it, and when nobody counted it at all.
    if (decreaseCount(logLine) == 0)
        m_files.undo(logLine);
}
