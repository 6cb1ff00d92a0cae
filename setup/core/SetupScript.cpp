// SetupScript: line, section and entry rules of the engine's INI-like files.
#include "SetupScript.h"

#include <cstring>

namespace {

const char lineEnd[] = "\r\n";

bool isBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A line made only of these six bytes counts as empty: it is skipped and neither ends the section
// nor becomes a record.
bool isBlankLine(const std::string& text, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i)
        if (!isBlankChar(text[i]))
            return false;
    return true;
}

// Only text is folded, and only ASCII capitals, so word must be given in lower case; sizes must
// match too, so "Yes " with a trailing space is not "yes".
bool equalsIgnoringCase(const std::string& text, const char* word)
{
    std::size_t n = std::strlen(word);
    if (text.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

} // namespace

SetupScript SetupScript::fromText(std::string text)
{
    return SetupScript(std::move(text));
}

template <typename Visit>
void SetupScript::forEachLine(const std::string& section, Visit visit) const
{
    const std::string header = "[" + section + "]";
    std::size_t at = m_text.find(header);
    if (at == std::string::npos)
        return;
    // The section's lines start after the line that holds the header.
    std::size_t lineBreak = m_text.find(lineEnd, at + header.size());
    // A header with no CR LF after it, on the last line of the file, gives a section with no
    // lines.
    if (lineBreak == std::string::npos)
        return;
    std::size_t begin = lineBreak + 2;
    // Text after the last CR LF is not a line; the search always moves forward, so a lone CR
    // (part of a line like any other byte) cannot stop the walk.
    for (;;) {
        std::size_t end = m_text.find(lineEnd, begin);
        if (end == std::string::npos)
            return;
        if (!isBlankLine(m_text, begin, end)) {
            // A non-blank line starting with '[' is the next header and ends the section; "
            // [Next]" with a leading space is a record instead.
            if (m_text[begin] == '[')
                return;
            // scanSection's visitor always returns false, so it collects every line up to the next
            // header or the last CR LF.
            if (visit(begin, end))
                return;
        }
        begin = end + 2;
    }
}

// The source gets a fresh index rather than keeping the moved one, so its map cannot share offsets
// that now belong to the moved text.
SetupScript::SetupScript(SetupScript&& other) : m_text(std::move(other.m_text)), m_index(std::move(other.m_index))
{
    other.m_text.clear();
    other.m_index = std::make_shared<SectionIndex>();
}

SetupScript& SetupScript::operator=(SetupScript&& other)
{
    // Without this guard a self-move would clear the text it just kept.
    if (this != &other) {
        m_text = std::move(other.m_text);
        m_index = std::move(other.m_index);
        other.m_text.clear();
        other.m_index = std::make_shared<SectionIndex>();
    }
    return *this;
}

SetupScript::Lines SetupScript::scanSection(const std::string& section) const
{
    Lines lines;
    forEachLine(section, [&](std::size_t begin, std::size_t end) {
        lines.emplace_back(begin, end);
        return false;
    });
    return lines;
}

const SetupScript::Lines& SetupScript::sectionLines(const std::string& section) const
{
    SectionIndex& index = *m_index;
    {
        ThreadLock::Holder held(index.lock);
        auto found = index.sections.find(section);
        if (found != index.sections.end())
            return found->second;
    }
    // Scanned without the lock; entries are never changed or removed once in the map, so a
    // reference to one stays valid while other sections are added.
    Lines lines = scanSection(section);
    ThreadLock::Holder held(index.lock);
    return index.sections.emplace(section, std::move(lines)).first->second;
}

std::size_t SetupScript::lineCount(const std::string& section) const
{
    return sectionLines(section).size();
}

bool SetupScript::getLine(const std::string& section, std::size_t n, std::string& line) const
{
    // Cleared first, so a false return always leaves line empty.
    line.clear();
    const Lines& lines = sectionLines(section);
    // n counts from 0 over the non-blank lines only.
    if (n >= lines.size())
        return false;
    line.assign(m_text, lines[n].first, lines[n].second - lines[n].first);
    return true;
}

std::string SetupScript::getString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) const
{
    // The key is everything before the first '=', matched by exact length, so "Name = x" has key
    // "Name " and is not found for "Name"; "Dir=C:\A=B" gives "C:\A=B". The first matching line
    // wins.
    for (const auto& [begin, end] : sectionLines(section)) {
        const char* line = m_text.data() + begin;
        const void* found = std::memchr(line, '=', end - begin);
        if (found == nullptr)
            continue;
        std::size_t equals = begin + static_cast<std::size_t>(static_cast<const char*>(found) - line);
        if (equals - begin != key.size() || m_text.compare(begin, key.size(), key) != 0)
            continue;
        // A line ending in '=' gives an empty value, not the default.
        return std::string(m_text, equals + 1, end - equals - 1);
    }
    return defaultValue;
}

bool SetupScript::getBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    std::string value = getString(section, key, std::string());
    // A missing key and an empty value both give the default.
    if (value.empty())
        return defaultValue;
    // Only the first character is checked for '1', so "1" and "10" are true; "no", "0" and "on"
    // are false.
    return equalsIgnoringCase(value, "yes") || equalsIgnoringCase(value, "true") || value[0] == '1';
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    // "" with "a" gives "a"; "C:\" gives "C:\a"; "C:\A" gives "C:\A\a".
    if (folder.empty() || folder.back() == '\\')
        return folder + name;
    return folder + "\\" + name;
}
