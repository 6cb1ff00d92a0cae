// PackageArchive: minizip's reader, the output file and the entry's time stamp.
#include "PackageArchive.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <io.h>
#include <new>

#include "Handles.h"
#include "PackageFileCache.h"
#include "SetupExceptions.h"
#include "unzip.h"

namespace {

unzFile reader(void* handle)
{
    return static_cast<unzFile>(handle);
}

// The library's longest name: a stored name is read into a buffer of this size, a longer
// name to look up is refused.
constexpr std::size_t nameLimit = 256;

// The library's comparison for Windows: a-z match A-Z, every other byte only itself.
void foldLetters(std::string& name)
{
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

// The entry's DOS date (high half) and time (low half), taken as local time, become the
// file's creation and last-write time; the last-access time stays as it is. False when the
// file's times cannot be read or set through this handle.
bool stampHandle(HANDLE file, unsigned long dosDateTime)
{
    FILETIME creation, access, write;
    if (!GetFileTime(file, &creation, &access, &write))
        return false;
    FILETIME local, utc;
    if (!DosDateTimeToFileTime(HIWORD(dosDateTime), LOWORD(dosDateTime), &local) ||
        !LocalFileTimeToFileTime(&local, &utc))
        return true; // nothing to set, whichever handle
    return SetFileTime(file, &utc, nullptr, &utc) != FALSE;
}

// The same, on the closed file opened once more, without sharing.
void stampFile(const std::string& path, unsigned long dosDateTime)
{
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (file.valid())
        stampHandle(file.get(), dosDateTime);
}

} // namespace

PackageArchive::~PackageArchive()
{
    close();
}

bool PackageArchive::open(const std::string& fileName)
{
    close();
    // unzOpen's own file access, through the read cache (see PackageFileCache.h).
    zlib_filefunc_def files;
    fillCachedFileFunctions(&files);
    m_reader = unzOpen2(fileName.c_str(), &files);
    if (m_reader == nullptr) {
        m_status = -1;
        return false;
    }
    m_buffer.reset(new char[bufferSize]);
    buildIndex();
    m_status = 0;
    return true;
}

void PackageArchive::close()
{
    if (m_reader != nullptr)
        unzClose(reader(m_reader));
    m_reader = nullptr;
    m_buffer.reset();
    m_index.clear();
    m_indexed = false;
    m_hasCurrent = false;
}

// The walk unzLocateFile makes on every lookup, made once: each record's name read into a
// zeroed buffer of 256 bytes, as the library reads it, and compared up to its first zero.
// Used only when the walk reached the end of the directory without an error; otherwise
// every lookup goes to the library, which meets that error itself.
void PackageArchive::buildIndex()
{
    unzFile archive = reader(m_reader);
    m_index.clear();
    int result = unzGoToFirstFile(archive);
    try {
        while (result == UNZ_OK) {
            char name[nameLimit + 1] = {};
            result = unzGetCurrentFileInfo64(archive, nullptr, name, nameLimit, nullptr, 0, nullptr, 0);
            unz64_file_pos position = {};
            if (result == UNZ_OK)
                result = unzGetFilePos64(archive, &position);
            if (result != UNZ_OK)
                break;
            // A name cut at 256 bytes with no zero among them is longer than any lookup.
            std::string key(name);
            if (key.size() < nameLimit) {
                foldLetters(key);
                m_index.emplace(std::move(key), EntryPosition{position.pos_in_zip_directory, position.num_of_file});
            }
            result = unzGoToNextFile(archive);
        }
    } catch (const std::bad_alloc&) {
        result = UNZ_INTERNALERROR;
    } catch (const WinException&) {
        // setup.exe's new-handler reports a failed allocation so; nothing else here throws it.
        // Without the index every lookup asks the library, which needs no more memory.
        result = UNZ_INTERNALERROR;
    }
    m_indexed = result == UNZ_END_OF_LIST_OF_FILE;
    if (!m_indexed)
        m_index.clear();
    // Back to where unzOpen left the reader: the first entry current.
    m_hasCurrent = unzGoToFirstFile(archive) == UNZ_OK;
}

bool PackageArchive::locate(const std::string& entryName)
{
    if (m_reader == nullptr) {
        m_status = UNZ_PARAMERROR;
        return false;
    }
    if (!m_indexed) {
        m_status = unzLocateFile(reader(m_reader), entryName.c_str(), 0);
        return m_status == UNZ_OK;
    }
    // unzLocateFile's answers in its order. The name ends at its first zero, as a C string.
    m_lookupKey.assign(entryName.c_str());
    if (m_lookupKey.size() >= nameLimit) {
        m_status = UNZ_PARAMERROR;
        return false;
    }
    foldLetters(m_lookupKey);
    auto found = m_index.find(m_lookupKey);
    if (!m_hasCurrent || found == m_index.end()) {
        // The current entry stays what it was, as the library restores it after its walk.
        m_status = UNZ_END_OF_LIST_OF_FILE;
        return false;
    }
    unz64_file_pos position = {found->second.directoryOffset, found->second.number};
    m_status = unzGoToFilePos64(reader(m_reader), &position);
    m_hasCurrent = m_status == UNZ_OK;
    return m_status == UNZ_OK;
}

bool PackageArchive::extractCurrent(const std::string& outputPath)
{
    if (m_reader == nullptr)
        return false;
    unz_file_info info;
    m_status = unzGetCurrentFileInfo(reader(m_reader), &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (m_status != UNZ_OK)
        return false;
    std::FILE* output = std::fopen(outputPath.c_str(), "wb");
    if (output == nullptr)
        output = std::fopen(outputPath.c_str(), "wb");
    if (output == nullptr) {
        m_status = -1;
        return false;
    }
    m_status = unzOpenCurrentFile(reader(m_reader));
    if (m_status != UNZ_OK) {
        std::fclose(output);
        return false;
    }
    bool complete = false;
    for (;;) {
        int read = unzReadCurrentFile(reader(m_reader), m_buffer.get(), bufferSize);
        if (read < 0) {
            m_status = read;
            break;
        }
        if (read == 0) {
            complete = true;
            break;
        }
        if (std::fwrite(m_buffer.get(), 1, static_cast<std::size_t>(read), output) != static_cast<std::size_t>(read)) {
            m_status = -1;
            break;
        }
    }
    // A write that only fails when the buffered rest goes out is a failure too.
    if (complete && std::fflush(output) != 0) {
        m_status = -1;
        complete = false;
    }
    // The time stamp goes on the handle in hand when it allows; opening the file a second
    // time costs more than the rest of a small file's extraction under Wine.
    bool stamped = false;
    if (complete)
        stamped = stampHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(output))), info.dosDate);
    if (std::fclose(output) != 0 && complete) {
        m_status = -1;
        complete = false;
    }
    if (complete && !stamped)
        stampFile(outputPath, info.dosDate);
    int closed = unzCloseCurrentFile(reader(m_reader));
    if (!complete)
        return false;
    // A checksum mismatch shows only here, after the whole entry has been written.
    m_status = closed;
    return closed == UNZ_OK;
}

bool PackageArchive::extractTo(const std::string& entryName, const std::string& targetPath)
{
    DWORD attributes = GetFileAttributesA(targetPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesA(targetPath.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return locate(entryName) && extractCurrent(targetPath);
}

std::optional<std::string> PackageArchive::extractToTemp(const std::string& entryName)
{
    char folder[MAX_PATH] = {};
    DWORD length = GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH)
        return std::nullopt;
    char path[MAX_PATH] = {};
    if (GetTempFileNameA(folder, "tmp", 0, path) == 0)
        return std::nullopt;
    if (!extractTo(entryName, path)) {
        DeleteFileA(path);
        return std::nullopt;
    }
    return std::string(path);
}
