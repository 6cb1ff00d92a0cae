// Files, folders and times shared by the setup action tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace actiontest {

inline std::string dataPath(const std::string& name)
{
    // TEST_DATA is supplied by the build as a folder path, and the name is joined to it with a
    // backslash.
    return std::string(TEST_DATA) + "\\" + name;
}

inline std::string readFile(const std::string& path)
{
    // Binary mode keeps the bytes exact for comparisons. A file that cannot be opened yields an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool writeFile(const std::string& path, const std::string& text)
{
    // trunc replaces any earlier content. The result is false when the open or the write failed.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

inline bool exists(const std::string& path)
{
    // This is true for folders as well as files.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Deletes a folder tree, clearing read-only attributes on the way.
inline void removeTree(const std::string& path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // "." and ".." must be skipped, or the recursion would descend into the folder itself
            // and its parent.
            if (name == "." || name == "..")
                continue;
            std::string child = path + "\\" + name;
            // Read-only attributes are cleared first because DeleteFileA and RemoveDirectoryA
            // refuse read-only entries.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // This runs after the children are gone. For a missing path it simply does nothing.
    RemoveDirectoryA(path.c_str());
}

// A fresh, empty folder on drive C: of the prefix.
inline std::string freshFolder(const std::string& name)
{
    // The shared parent is created on every call. The failure when it already exists is ignored.
    CreateDirectoryA("C:\\actions-test", nullptr);
    std::string path = "C:\\actions-test\\" + name;
    // Leftovers from an earlier run are removed, so the returned folder is empty.
    removeTree(path);
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// The names of the temporary files in the temporary folder that GetTempFileName with the
// prefix "tmp" makes, in the order the folder lists them.
inline std::vector<std::string> temporaryFiles()
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    // A snapshot taken before a test and one taken after should be equal if the test left no
    // temporary files behind.
    HANDLE search = FindFirstFileA((std::string(folder) + "tmp*.tmp").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do
            names.push_back(found.cFileName);
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return names;
}

// The fields are read as UTC. The result counts 100-ns ticks since 1601, and the fields left at
// zero (milliseconds, weekday) do not shift it.
inline std::uint64_t utcTime(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME system = {};
    system.wYear = static_cast<WORD>(year);
    system.wMonth = static_cast<WORD>(month);
    system.wDay = static_cast<WORD>(day);
    system.wHour = static_cast<WORD>(hour);
    system.wMinute = static_cast<WORD>(minute);
    system.wSecond = static_cast<WORD>(second);
    FILETIME file;
    SystemTimeToFileTime(&system, &file);
    return (std::uint64_t(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

struct FileTimes {
    // All three stay 0 when the file cannot be opened or read.
    std::uint64_t creation = 0, access = 0, write = 0;
};

inline std::uint64_t toNumber(const FILETIME& time)
{
    return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

inline FILETIME toFileTime(std::uint64_t number)
{
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(number);
    time.dwHighDateTime = static_cast<DWORD>(number >> 32);
    return time;
}

inline FileTimes fileTimes(const std::string& path)
{
    FileTimes times;
    // Sharing read and write lets the times be read while another handle holds the file.
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return times;
    FILETIME creation, access, write;
    if (GetFileTime(file, &creation, &access, &write)) {
        times.creation = toNumber(creation);
        times.access = toNumber(access);
        times.write = toNumber(write);
    }
    CloseHandle(file);
    return times;
}

inline bool setWriteTime(const std::string& path, std::uint64_t when)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    FILETIME time = toFileTime(when);
    // The null arguments leave the creation and access times unchanged. Only the last-write time
    // is set.
    bool done = SetFileTime(file, nullptr, nullptr, &time) != FALSE;
    CloseHandle(file);
    return done;
}

// The tests' zone is UTC+5:30 without summer time: local entry times are 5 h 30 min ahead.
const std::uint64_t zoneOffset = (5ull * 3600 + 30 * 60) * 10000000ull;

} // namespace actiontest
