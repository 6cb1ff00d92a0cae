// Fuzzing the setup.log reader: any bytes; a log it takes is written back and read the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SetupLogText.h"

namespace {

// A step "." or ".." between backslashes (or at either end).
bool hasDotStep(const std::string& path)
{
    std::string wrapped = "\\" + path + "\\";
    return wrapped.find("\\.\\") != std::string::npos || wrapped.find("\\..\\") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    SetupLogText log;
    std::string problem;
    if (!log.parse(input, problem)) {
        if (problem.empty())
            __builtin_trap();
        return 0;
    }
    // COMMON is the product name and exactly 13 dialog lines.
    if (log.lines(SetupLogText::Common).size() != 1 + SetupLogText::DialogLineCount)
        __builtin_trap();
    const std::string text = log.text();
    SetupLogText again;
    if (!again.parse(text, problem) || again.text() != text || again.productName() != log.productName())
        __builtin_trap();
    for (int s = SetupLogText::SharedFiles; s < SetupLogText::SectionCount; ++s) {
        auto section = static_cast<SetupLogText::Section>(s);
        if (again.lines(section) != log.lines(section))
            __builtin_trap();
        for (const std::string& line : log.lines(section)) {
            // No list line is empty or holds a line break of its own.
            if (line.empty() || line.find('\n') != std::string::npos)
                __builtin_trap();
            if (isAbsolutePath(line) && (line.size() > 259 || hasDotStep(line)))
                __builtin_trap();
            KeyLine key;
            if (splitKeyLine(line, key) && key.root + "," + key.subkey != line)
                __builtin_trap();
        }
    }
    return 0;
}
