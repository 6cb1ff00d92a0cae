// FileVersionInfo: probing the file, loading it as a module and reading its version block.
#include "FileVersionInfo.h"

#include <cstring>
#include <new>

#include "Handles.h"

// The data-file load only tests that the file is a module; the version is read only after the
// normal load succeeds.
FileVersionInfo::FileVersionInfo(const std::string& fileName)
{
    // A file that is no module at all must not be given to LoadLibrary.
    if (!UniqueHModule(LoadLibraryExA(fileName.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)).valid())
        return;
    // module stays loaded until the constructor returns, which lets readVersion find it by name.
    UniqueHModule module(LoadLibraryA(fileName.c_str()));
    if (module.valid())
        readVersion(fileName);
}

void FileVersionInfo::readVersion(const std::string& fileName)
{
    HMODULE module = GetModuleHandleA(fileName.c_str());
    if (module == nullptr)
        return;
    char path[MAX_PATH] = {};
    if (GetModuleFileNameA(module, path, MAX_PATH) == 0)
        return;
    // GetModuleFileNameA may fill the buffer without a terminator when the path is cut short.
    path[MAX_PATH - 1] = '\0';
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return;
    m_block.reset(new (std::nothrow) unsigned char[size]);
    if (!m_block || !GetFileVersionInfoA(path, 0, size, m_block.get()))
        return;
    void* fixed = nullptr;
    UINT fixedSize = 0;
    if (!VerQueryValueA(m_block.get(), "\\", &fixed, &fixedSize) || fixed == nullptr)
        return;
    // At most the size of m_fixedInfo is copied, whatever size the block reports.
    std::memcpy(m_fixedInfo, fixed, fixedSize < sizeof m_fixedInfo ? fixedSize : sizeof m_fixedInfo);
    void* translation = nullptr;
    UINT translationSize = 0;
    if (VerQueryValueA(m_block.get(), "\\VarFileInfo\\Translation", &translation, &translationSize) &&
        translation != nullptr && translationSize >= 4) {
        const WORD* words = static_cast<const WORD*>(translation);
        // The first translation pair: language identifier, then code page, one WORD each.
        m_languageId = words[0];
        m_codePage = words[1];
    }
    // The leading word of the fixed info is its signature field; m_valid stays false when it
    // differs.
    m_valid = m_fixedInfo[0] == 0xFEEF04BDu;
}
