// WholeFile: reading and writing a file in one piece through owned handles.
#include "WholeFile.h"

#include "Handles.h"

// Opens with read sharing only, so no other writer can change the file during the read; the size
// is taken once and the whole file is read in a single ReadFile call.
bool readWholeFile(const std::string& path, std::string& text, bool& found, unsigned long largest)
{
    DWORD size = INVALID_FILE_SIZE;
    bool read = false;
    {
        UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        // GetLastError is consulted only when the open failed, and only a missing file or folder
        // counts as not found; a denied or shared-out open leaves found true, so a caller can tell
        // a locked file from an absent one.
        found = file.valid() || (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND);
        if (!file.valid())
            return false;
        size = GetFileSize(file.get(), nullptr);
        if (size != INVALID_FILE_SIZE && size <= largest) {
            text.assign(size, '\0');
            DWORD got = 0;
            // An empty file is read without calling ReadFile; a short read, say 40 of 100 bytes,
            // returns false, though text already has the 100-byte size.
            read = size == 0 || (ReadFile(file.get(), &text[0], size, &got, nullptr) && got == size);
        }
    }
    // Set after the handle is closed, which could otherwise overwrite it.
    if (size != INVALID_FILE_SIZE && size > largest)
        SetLastError(ERROR_FILE_TOO_LARGE);
    return read;
}

// CREATE_ALWAYS empties an existing file of that name or makes a new one, and share mode 0 keeps
// others out while it is written.
bool writeFlushed(const std::string& path, const std::string& text)
{
    bool whole = false;
    {
        UniqueFile file(
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid())
            return false;
        DWORD written = 0;
        whole = WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                written == text.size() && FlushFileBuffers(file.get());
    }
    // Deleted only after the handle is closed, since the open with share mode 0 would make the
    // deletion fail; a file truncated by CREATE_ALWAYS is deleted as well.
    if (!whole)
        DeleteFileA(path.c_str());
    return whole;
}

// OPEN_EXISTING never creates the file; SetEndOfFile cuts the old tail, so a 100-byte file
// rewritten with 60 bytes ends at 60.
bool rewriteFile(const std::string& path, const std::string& text)
{
    UniqueFile file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return false;
    DWORD written = 0;
    return WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size() && SetEndOfFile(file.get()) && FlushFileBuffers(file.get());
}
