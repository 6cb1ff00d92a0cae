// SetupLogText: splitting setup.log into its lists and joining them again.
#include "SetupLogText.h"

#include <cstring>

namespace {

const char* const sectionNames[SetupLogText::SectionCount] = {
    "COMMON",   "SHAREDFILES", "STDFILES", "APPFILES",  "APPFOLDERS", "APPDIR",
    "REGENTRY", "REGDLLS",     "RUNAPPS",  "UNCOUNTED", "REMOVING",
};

const std::string applicationNameKey = "Application_Name=";
const std::string beforeUninstallKey = "BeforeUninstall=";

// A header is a whole line in brackets with at least one character between them, so "[]" is not
// one; "[APPDIR]" gives the name "APPDIR".
bool isHeader(const std::string& line, std::string& name)
{
    if (line.size() < 3 || line.front() != '[' || line.back() != ']')
        return false;
    name = line.substr(1, line.size() - 2);
    return true;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the ASCII letters A to Z are folded to lower case; every other byte, including those above
// 127, must match exactly.
bool sameAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t n = 0; n < a.size(); ++n) {
        if (lowerAscii(a[n]) != lowerAscii(b[n]))
            return false;
    }
    return true;
}

// Splits at LF, dropping the CR before it; false when the text is not whole lines of text.
bool splitLines(const std::string& text, std::vector<std::string>& lines, std::string& problem)
{
    // The checks run in this order, so an empty text is reported as empty and not as ending
    // mid-line.
    if (text.empty()) {
        problem = "the log is empty";
        return false;
    }
    if (text.back() != '\n') {
        problem = "the log ends in the middle of a line";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        problem = "the log holds binary data";
        return false;
    }
    // Each LF ends exactly one line, and blank lines are kept as empty strings; "a\r\n\nb\n" gives
    // "a", "" and "b".
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t length = end - start;
        // When length is above zero, end is past start, so end - 1 stays inside the text.
        if (length > 0 && text[end - 1] == '\r')
            --length;
        lines.push_back(text.substr(start, length));
        start = end + 1;
    }
    return true;
}

// A step of a path between backslashes: no "." or "..", nothing a file name cannot hold.
bool plainStep(const std::string& step)
{
    if (step == "." || step == "..")
        return false;
    for (char c : step) {
        // Control characters below 32 and the characters in the list are refused; bytes above 127
        // pass.
        if (static_cast<unsigned char>(c) < 32 || std::strchr("*?\"<>|:/", c) != nullptr)
            return false;
    }
    return true;
}

} // namespace

const char* SetupLogText::sectionName(Section section)
{
    return sectionNames[section];
}

// The object is reset first, so a failed parse leaves nothing from an earlier text behind.
bool SetupLogText::parse(const std::string& text, std::string& problem)
{
    *this = SetupLogText();
    std::vector<std::string> lines;
    if (!splitLines(text, lines, problem))
        return false;

    // [COMMON], the product name, the 13 dialog lines; a dialog line may look like a header.
    const std::size_t commonEnd = 2 + DialogLineCount;
    // splitLines has already refused empty text, so there is at least one line to look at here.
    if (lines[0] != "[COMMON]") {
        problem = "the log does not begin with [COMMON]";
        return false;
    }
    if (lines.size() < 2 || lines[1].compare(0, applicationNameKey.size(), applicationNameKey) != 0) {
        problem = "the product name is missing";
        return false;
    }
    if (lines.size() <= commonEnd || lines[commonEnd] != "[SHAREDFILES]") {
        problem = "the section [COMMON] does not hold the product name and 13 dialog lines";
        return false;
    }
    m_productName = lines[1].substr(applicationNameKey.size());
    // The stored [COMMON] list keeps the Application_Name line first, which is why dialogLine
    // reads index n + 1.
    m_lines[Common].assign(lines.begin() + 1, lines.begin() + commonEnd);

    std::vector<std::string>* current = nullptr;
    int expected = SharedFiles;
    bool seen[SectionCount] = {};
    for (std::size_t n = commonEnd; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        std::string name;
        if (!isHeader(line, name)) {
            // Blank lines inside a section are dropped.
            if (current != nullptr && !line.empty())
                current->push_back(line);
            continue;
        }
        // A name is matched against every entry, including COMMON, so a second [COMMON] is found
        // here and then fails the order check.
        int section = SectionCount;
        for (int s = Common; s < SectionCount; ++s) {
            if (name == sectionNames[s])
                section = s;
        }
        if (section == SectionCount) {
            // Unknown sections are kept in the order they appear; a repeated unknown name becomes
            // a separate entry.
            m_other.emplace_back(name, std::vector<std::string>());
            current = &m_other.back().second;
            continue;
        }
        // The nine come once each in their order; the later ones only after them, once each.
        bool inPlace = section < FixedSectionCount ? section == expected : expected == FixedSectionCount;
        if (!inPlace || seen[section]) {
            problem = "the section [" + name + "] is out of place";
            return false;
        }
        seen[section] = true;
        if (section < FixedSectionCount)
            ++expected;
        current = &m_lines[section];
    }
    // The name given is the first fixed section that was never reached.
    if (expected != FixedSectionCount) {
        problem = std::string("the section [") + sectionNames[expected] + "] is missing";
        return false;
    }
    return true;
}

const std::string& SetupLogText::dialogLine(std::size_t n) const
{
    static const std::string none;
    const std::vector<std::string>& common = m_lines[Common];
    // Out-of-range numbers give a reference to a static empty string that lives as long as the
    // program.
    return n < DialogLineCount && n + 1 < common.size() ? common[n + 1] : none;
}

std::string SetupLogText::beforeUninstall() const
{
    // The first BeforeUninstall line in [RUNAPPS] wins; with none, the result is empty.
    for (const std::string& line : m_lines[RunApps]) {
        if (line.compare(0, beforeUninstallKey.size(), beforeUninstallKey) == 0)
            return line.substr(beforeUninstallKey.size());
    }
    return std::string();
}

std::string SetupLogText::beforeUninstallLine(const std::string& command)
{
    return beforeUninstallKey + command;
}

bool SetupLogText::counted(const std::string& path) const
{
    for (const std::string& line : m_lines[Uncounted]) {
        // A path is uncounted only if [UNCOUNTED] lists it under the same ASCII-folded spelling.
        if (sameAsciiCase(line, path))
            return false;
    }
    return true;
}

std::string SetupLogText::text() const
{
    std::string text;
    auto add = [&text](const std::string& header, const std::vector<std::string>& lines) {
        text += "[" + header + "]\r\n";
        for (const std::string& line : lines)
            text += line + "\r\n";
    };
    // Fixed sections are written even when empty; later and unknown sections only when they hold
    // lines. Unknown sections come after all known ones, and every line ends in CR LF.
    for (int s = Common; s < SectionCount; ++s) {
        if (s < FixedSectionCount || !m_lines[s].empty())
            add(sectionNames[s], m_lines[s]);
    }
    for (const auto& other : m_other) {
        if (!other.second.empty())
            add(other.first, other.second);
    }
    return text;
}

bool splitKeyLine(const std::string& line, KeyLine& key)
{
    // The split is at the first comma, so "HKLM,Software\\A,B" gives root "HKLM" and subkey
    // "Software\\A,B". A line with no comma, or nothing after it, is refused.
    std::size_t comma = line.find(',');
    if (comma == std::string::npos || comma + 1 == line.size())
        return false;
    key.root = line.substr(0, comma);
    key.subkey = line.substr(comma + 1);
    return true;
}

bool isAbsolutePath(const std::string& path)
{
    // Paths longer than 259 characters are refused.
    const std::size_t longest = 259;
    if (path.size() > longest)
        return false;
    std::size_t rest;
    // The drive form needs an ASCII letter, a colon and a backslash, as in "C:\\".
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') {
        char drive = path[0];
        if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')))
            return false;
        rest = 3;
    } else if (path.size() >= 3 && path[0] == '\\' && path[1] == '\\') {
        // \\server\share: a server name that is no device prefix, then a share.
        std::size_t serverEnd = path.find('\\', 2);
        // serverEnd == 2 means a third backslash follows right away, leaving no server name.
        if (serverEnd == std::string::npos || serverEnd == 2)
            return false;
        std::string server = path.substr(2, serverEnd - 2);
        if (!plainStep(server))
            return false;
        rest = serverEnd + 1;
        // A share name must follow the server, and it may not begin with another backslash.
        if (rest >= path.size() || path[rest] == '\\')
            return false;
    } else {
        return false;
    }
    // Each step after the root, up to the next backslash or the end, must pass plainStep.
    while (rest < path.size()) {
        std::size_t end = path.find('\\', rest);
        if (end == std::string::npos)
            end = path.size();
        if (!plainStep(path.substr(rest, end - rest)))
            return false;
        rest = end + 1;
    }
    return true;
}
