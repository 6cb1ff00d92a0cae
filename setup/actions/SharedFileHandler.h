// SharedFileHandler: removing a shared or system file once no product counts it any more.
#pragma once

#include <cstdint>
#include <string>

#include "RecordHandler.h"

class FileHandler;

class SharedFileHandler : public RecordHandler {
public:
    explicit SharedFileHandler(FileHandler& files) : m_files(files) {}

    // Installation never goes through this handler.
    using RecordHandler::apply;
    void apply(RecordFields) override {}
    // A SHAREDFILES or STDFILES line: one user fewer; the file goes when the count is 0.
    void undo(const std::string& logLine) override;

    // HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\SharedDLLs, the value named by the
    // path. increaseCount: 1 for a missing value, else one more; nothing without the key.
    static void increaseCount(const std::string& path);
    // The count after taking one off (0 stays 0), or -1 without the key or the value.
    // A value that is no count counts as missing: increaseCount writes 1 over it.
    static std::int32_t decreaseCount(const std::string& path);
    // The count as it is, or -1 without the key or the value (or with a value that is no
    // count: not a REG_DWORD, or above 0x7fffffff).
    static std::int32_t readCount(const std::string& path);
    // Sets the value; false when the key cannot be opened or the value not written.
    static bool writeCount(const std::string& path, std::int32_t count);
    // Deletes the value; true when it is gone (or was never there).
    static bool removeCount(const std::string& path);

private:
    FileHandler& m_files;
};
