// SetupScript: reading the whole file byte for byte.
#include "Handles.h"
#include "SetupExceptions.h"
#include "SetupScript.h"

SetupScript::SetupScript(const std::string& folder, const std::string& fileName)
{
    std::string path = joinPath(folder, fileName);
    // Owned: the text's allocation below may throw for want of memory.
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        throw FileException(fileName, FileCannotOpen);
    DWORD high = 0;
    DWORD size = GetFileSize(file.get(), &high);
    bool readable = size != INVALID_FILE_SIZE && high == 0;
    if (readable) {
        m_text.resize(size);
        DWORD done = 0;
        readable = size == 0 || (ReadFile(file.get(), &m_text[0], size, &done, nullptr) && done == size);
    }
    file.reset();
    if (!readable)
        throw FileException(fileName, FileCannotOpen);
}
