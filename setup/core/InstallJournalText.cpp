// InstallJournalText: writing and checking the lines of setup.jnl, and the WinInit.Ini edit.
#include "InstallJournalText.h"

#include <cstdio>
#include <cstring>

#include "SetupLogText.h"

namespace {

const char magic[] = "SETUPJNL";
const char version[] = "1";
const char finishedWord[] = "finished";
// Indexed by JournalEntry::Kind; readEntry finds a line's kind by exact match against these names.
const char* const kindNames[JournalEntry::KindCount] = {
    "folder", "file", "replace", "count", "key", "value", "ini", "register", "pending", "wininit",
};
// The fields each kind carries after its name, in the order of kindNames; readEntry rejects a line
// with any other count.
const std::size_t fieldCounts[JournalEntry::KindCount] = {1, 1, 2, 2, 2, 5, 5, 1, 2, 3};
// The longest key name readEntry accepts for key and value entries.
const std::size_t longestName = 259;
// The longest value name and data a journal carries; anything longer was not written by setup.
const std::size_t longestValueName = 16383;

const char hexDigits[] = "0123456789ABCDEF";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Bytes below 32, DEL and the escape mark itself become %XX: a line holds no CR, LF or tab of
// its own, and no NUL.
std::string escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // A tab (9) becomes %09 and % itself becomes %25, so splitTabs can split on raw tabs and
        // unescape can tell a mark from text.
        if (byte < 32 || byte == 127 || c == '%') {
            out += '%';
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Reverses escape; a raw control byte or DEL, a % with fewer than two characters after it, or a
// non-hex digit fails the whole field.
bool unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 32 || byte == 127)
            return false;
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // For "%4" at the end i + 2 equals the size and the field is rejected; "%41" gives 'A'.
        if (i + 2 >= text.size())
            return false;
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Always returns at least one part: an empty line gives one empty string, and "a\t" gives "a" and
// an empty string.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        std::size_t tab = line.find('\t', from);
        parts.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            return parts;
        from = tab + 1;
    }
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case is ignored only for ASCII letters; other bytes must match exactly.
bool sameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

// A whole decimal number in [lowest, highest], an optional minus sign first.
bool readNumber(const std::string& text, long long lowest, long long highest, long long& number)
{
    std::size_t i = 0;
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        i = 1;
    // At most ten digits, so value cannot overflow long long before the range test; an empty text
    // or a lone minus sign fails.
    if (i >= text.size() || text.size() - i > 10)
        return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    number = negative ? -value : value;
    return number >= lowest && number <= highest;
}

bool isRoot(const std::string& text)
{
    return text == "HKCR" || text == "HKCU" || text == "HKLM" || text == "HKU";
}

bool noNul(const std::string& text)
{
    return text.find('\0') == std::string::npos;
}

} // namespace

bool InstallJournalText::isDrivePath(const std::string& path)
{
    // A drive letter path: at least three characters with a colon second, no NUL, and absolute by
    // isAbsolutePath.
    return path.size() >= 3 && path[1] == ':' && noNul(path) && isAbsolutePath(path);
}

// Upper-case digits, two per byte; fromHex takes either case and fails on an odd length or a
// non-hex character.
std::string InstallJournalText::toHex(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        out += hexDigits[byte >> 4];
        out += hexDigits[byte & 15];
    }
    return out;
}

bool InstallJournalText::fromHex(const std::string& hex, std::string& bytes)
{
    bytes.clear();
    if (hex.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = hexValue(hex[i]);
        int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

std::string InstallJournalText::header(const std::string& product, const std::string& folder)
{
    // The first line: magic, version, product and folder separated by tabs; productOf and parse
    // read it back.
    return std::string(magic) + "\t" + version + "\t" + escape(product) + "\t" + escape(folder) + "\r\n";
}

std::string InstallJournalText::line(const JournalEntry& entry)
{
    // entry.kind must lie below KindCount, since it indexes kindNames directly.
    std::string text = kindNames[entry.kind];
    for (const std::string& field : entry.fields)
        text += "\t" + escape(field);
    return text + "\r\n";
}

std::string InstallJournalText::finishedLine()
{
    return std::string(finishedWord) + "\r\n";
}

bool InstallJournalText::readEntry(const std::string& line, JournalEntry& entry) const
{
    // Over-long lines are refused before splitting; splitTabs always gives a parts[0] to compare.
    if (line.size() > maxLine)
        return false;
    std::vector<std::string> parts = splitTabs(line);
    int kind = -1;
    for (int k = 0; k < JournalEntry::KindCount; ++k)
        if (parts[0] == kindNames[k])
            kind = k;
    // The field count is checked before any f[i] below is read, so each case can index its fixed
    // fields.
    if (kind < 0 || parts.size() != fieldCounts[kind] + 1)
        return false;
    entry.kind = static_cast<JournalEntry::Kind>(kind);
    entry.fields.clear();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::string field;
        if (!unescape(parts[i], field))
            return false;
        entry.fields.push_back(field);
    }
    const std::vector<std::string>& f = entry.fields;
    long long number = 0;
    switch (entry.kind) {
    case JournalEntry::Folder:
    case JournalEntry::File:
    case JournalEntry::Register:
        return isDrivePath(f[0]);
    case JournalEntry::Replace:
        // A backup is restored by moving it over the file: only a backup beside that file,
        // never some other file of the disk.
        return isDrivePath(f[0]) && isDrivePath(f[1]) && isBackupName(f[0], f[1]);
    case JournalEntry::Count:
        return isDrivePath(f[0]) && readNumber(f[1], -1, 0x7fffffff, number);
    case JournalEntry::Key:
        return isRoot(f[0]) && !f[1].empty() && f[1].size() <= longestName && noNul(f[1]);
    // f[3] is a type number from -1 to 11 and f[4] the hex data; with -1 the data must be empty.
    case JournalEntry::Value: {
        std::string data;
        return isRoot(f[0]) && !f[1].empty() && f[1].size() <= longestName && noNul(f[1]) &&
               f[2].size() <= longestValueName && noNul(f[2]) && readNumber(f[3], -1, 11, number) &&
               fromHex(f[4], data) && (number >= 0 || data.empty());
    }
    case JournalEntry::Ini:
        // f[3] is a flag word of 0 to 7; f[4] may carry text only when the IniKeyExisted bit is
        // set.
        return isDrivePath(f[0]) && noNul(f[1]) && noNul(f[2]) && noNul(f[4]) && readNumber(f[3], 0, 7, number) &&
               ((number & JournalEntry::IniKeyExisted) != 0 || f[4].empty());
    case JournalEntry::Pending:
        return isDrivePath(f[0]) && (f[1].empty() || isDrivePath(f[1]));
    case JournalEntry::WinInit:
        return isDrivePath(f[0]) && isDrivePath(f[1]) && readNumber(f[2], 0, 3, number);
    default:
        return false;
    }
}

// Reads only the product from the header, without the folder check parse makes.
bool InstallJournalText::productOf(const std::string& text, std::string& product)
{
    std::size_t end = text.find("\r\n");
    if (end == std::string::npos || end > maxLine)
        return false;
    std::vector<std::string> head = splitTabs(text.substr(0, end));
    return head.size() == 4 && head[0] == magic && head[1] == version && unescape(head[2], product);
}

bool InstallJournalText::parse(const std::string& text, const std::string& product, const std::string& folder,
                               std::string& problem)
{
    // State is reset first, so a failed parse leaves no entries of an earlier one.
    m_entries.clear();
    m_finished = false;
    m_skipped = 0;
    if (text.size() > maxSize) {
        problem = "journal too large";
        return false;
    }
    std::size_t end = text.find("\r\n");
    if (end == std::string::npos || end > maxLine) {
        problem = "no journal header";
        return false;
    }
    std::vector<std::string> head = splitTabs(text.substr(0, end));
    std::string headProduct, headFolder;
    if (head.size() != 4 || head[0] != magic || head[1] != version || !unescape(head[2], headProduct) ||
        !unescape(head[3], headFolder)) {
        problem = "no journal header";
        return false;
    }
    if (headProduct != product || !sameText(withoutTrailingSlash(headFolder), withoutTrailingSlash(folder))) {
        problem = "journal of another installation";
        return false;
    }
    // A line after the finished line is counted as skipped, not read; so is an invalid line, and a
    // last piece with no CRLF.
    for (std::size_t from = end + 2; from < text.size();) {
        std::size_t next = text.find("\r\n", from);
        if (next == std::string::npos) {
            // Cut short by the end of the writer.
            ++m_skipped;
            break;
        }
        std::string line = text.substr(from, next - from);
        from = next + 2;
        if (m_finished) {
            ++m_skipped;
            continue;
        }
        if (line == finishedWord) {
            m_finished = true;
            continue;
        }
        JournalEntry entry;
        if (readEntry(line, entry))
            m_entries.push_back(entry);
        else
            ++m_skipped;
    }
    return true;
}

// Removes the first line target=source, compared without case, found in a [Rename] section; text
// without such a line comes back unchanged.
std::string removeWinInitRename(const std::string& text, const std::string& target, const std::string& source,
                                bool dropEmptySection)
{
    const std::string wanted = target + "=" + source;
    // Lines with their ends, so that the text goes back together byte for byte.
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t next = text.find('\n', from);
        std::size_t stop = next == std::string::npos ? text.size() : next + 1;
        lines.push_back(text.substr(from, stop - from));
        from = stop;
    }
    // bare strips the line end only for comparison; lines keeps it for reassembly.
    auto bare = [](const std::string& line) {
        std::string b = line;
        while (!b.empty() && (b.back() == '\n' || b.back() == '\r'))
            b.pop_back();
        return b;
    };
    bool inRename = false;
    std::size_t header = std::string::npos;
    std::size_t removed = std::string::npos;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string b = bare(lines[i]);
        if (!b.empty() && b[0] == '[') {
            inRename = sameText(b, "[Rename]");
            // header keeps the [Rename] line whose section holds the match, since the loop stops
            // at the match.
            if (inRename && removed == std::string::npos)
                header = i;
            continue;
        }
        if (inRename && removed == std::string::npos && sameText(b, wanted)) {
            removed = i;
            break;
        }
    }
    if (removed == std::string::npos)
        return text;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(removed));
    // The section goes with its header only when nothing but blank lines remain before the next
    // section or the end; those blank lines stay.
    if (dropEmptySection && header != std::string::npos) {
        bool empty = true;
        for (std::size_t i = header + 1; i < lines.size(); ++i) {
            std::string b = bare(lines[i]);
            if (!b.empty() && b[0] == '[')
                break;
            if (!b.empty())
                empty = false;
        }
        if (empty)
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header));
    }
    std::string out;
    for (const std::string& line : lines)
        out += line;
    return out;
}

namespace {

// A name of PendingFileRenameOperations as a DOS path: without the mark ! of a replacing move
// and without the prefix \??\, whose UNC\ stands for the two backslashes of a network path.
template <class Text>
Text plainPendingName(Text name)
{
    using Char = typename Text::value_type;
    const Char ntPrefix[] = {'\\', '?', '?', '\\', 0};
    const Char uncPrefix[] = {'U', 'N', 'C', '\\', 0};
    if (!name.empty() && name[0] == Char('!'))
        name.erase(0, 1);
    if (name.compare(0, 4, ntPrefix) == 0) {
        name.erase(0, 4);
        if (name.compare(0, 4, uncPrefix) == 0)
            name.replace(0, 3, 1, Char('\\'));
    }
    return name;
}

template <class Text, class Same>
Text removePendingPairOf(const Text& multiSz, const Text& source, const Text& target, Same same, bool newest)
{
    using Char = typename Text::value_type;
    std::vector<Text> names;
    // For "a\0b\0\0" the split gives a, b and an empty string: the list's end mark becomes an
    // extra name, which pairs = size / 2 leaves out.
    for (std::size_t from = 0; from < multiSz.size();) {
        std::size_t nul = multiSz.find(Char(0), from);
        std::size_t end = nul == Text::npos ? multiSz.size() : nul;
        names.push_back(multiSz.substr(from, end - from));
        from = end + 1;
    }
    // The list ends with an empty string; a pair's target may itself be empty (a deletion).
    std::size_t pairs = names.size() / 2;
    for (std::size_t n = 0; n < pairs; ++n) {
        // newest searches from the last pair back, so of two equal pairs the later one is removed.
        std::size_t p = newest ? pairs - 1 - n : n;
        const Text& from = names[2 * p];
        const Text& to = names[2 * p + 1];
        // A pair with an empty source never matches; both names are compared after
        // plainPendingName.
        if (from.empty() || !same(plainPendingName(from), source) || !same(plainPendingName(to), target))
            continue;
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(2 * p),
                    names.begin() + static_cast<std::ptrdiff_t>(2 * p + 2));
        Text out;
        bool any = false;
        // Only whole pairs are written back, so an odd last name such as the empty end mark is
        // dropped; with no pair left the result is empty rather than a lone terminator, else one
        // NUL ends the list.
        for (std::size_t q = 0; q < (names.size() / 2) * 2; ++q) {
            out += names[q];
            out += Char(0);
            any = true;
        }
        if (!any)
            return Text();
        return out + Char(0);
    }
    // No matching pair: the input comes back as it was.
    return multiSz;
}

} // namespace

// The narrow form always compares with sameText; the wide form takes its comparison from the
// caller.
std::string removePendingPair(const std::string& multiSz, const std::string& source, const std::string& target,
                              bool newest)
{
    return removePendingPairOf(multiSz, source, target, sameText, newest);
}

std::wstring removePendingPair(const std::wstring& multiSz, const std::wstring& source, const std::wstring& target,
                               bool (*same)(const std::wstring&, const std::wstring&), bool newest)
{
    return removePendingPairOf(multiSz, source, target, same, newest);
}

std::string restartBackupName(const std::string& target, int n)
{
    // %03d pads to three digits: n = 1 gives 001.
    char number[8];
    std::snprintf(number, sizeof number, "%03d", n);
    std::size_t nameStart = target.rfind('\\');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    // The last "dll" within the file name is replaced by the number: C:\S\foo.dll with n = 1
    // becomes C:\S\foo.001. Otherwise all after the last dot is replaced (foo.exe gives foo.001),
    // and a name with no dot gets .001 appended.
    std::size_t dll = target.rfind("dll");
    if (dll != std::string::npos && dll >= nameStart)
        return target.substr(0, dll) + number + target.substr(dll + 3);
    std::size_t dot = target.rfind('.');
    if (dot != std::string::npos && dot >= nameStart)
        return target.substr(0, dot + 1) + number;
    return target + "." + number;
}

std::string journalBackupName(const std::string& target, int n)
{
    // n = 0 gives target.~jb, n = 3 gives target.~jb3.
    return n == 0 ? target + ".~jb" : target + ".~jb" + std::to_string(n);
}

bool isJournalBackupName(const std::string& target, const std::string& backup)
{
    const std::string stem = target + ".~jb";
    // Accepts the stem, compared without case, followed by zero to three digits: x.~jb and x.~jb12
    // pass, x.~jb1234 does not.
    if (backup.size() < stem.size() || backup.size() > stem.size() + 3 ||
        !sameText(backup.substr(0, stem.size()), stem))
        return false;
    for (std::size_t i = stem.size(); i < backup.size(); ++i)
        if (backup[i] < '0' || backup[i] > '9')
            return false;
    return true;
}

bool isBackupName(const std::string& target, const std::string& backup)
{
    if (isJournalBackupName(target, backup))
        return true;
    // The restart backup differs from the name for 1 only in its three digits.
    const std::string first = restartBackupName(target, 1);
    const std::string second = restartBackupName(target, 2);
    if (backup.size() != first.size() || first.size() != second.size())
        return false;
    // last is the first index where the names for 1 and 2 differ, the final digit of the three;
    // for C:\S\foo.dll that is the last character of C:\S\foo.002.
    std::size_t last = 0;
    while (last < first.size() && first[last] == second[last])
        ++last;
    // At least two characters must precede it so all three digits have room, and the two names
    // must differ at all.
    if (last < 2 || last >= first.size())
        return false;
    for (std::size_t i = 0; i < backup.size(); ++i) {
        // Positions last-2 through last must be digits, any digits; all others must equal the name
        // for 1 without case, so for C:\S\foo.dll both C:\S\FOO.007 and C:\S\foo.001 pass.
        bool digit = i + 2 >= last && i <= last;
        if (digit ? (backup[i] < '0' || backup[i] > '9') : lower(backup[i]) != lower(first[i]))
            return false;
    }
    return true;
}
