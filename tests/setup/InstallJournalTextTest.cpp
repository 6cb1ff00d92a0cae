// setup.jnl: entries written and read back, and journals that must not be followed as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstallJournalText.h"

namespace {

// Both are passed to header and to parse, which checks the header against them.
const std::string product = "Probe";
const std::string folder = "C:\\Program Files\\Probe";

JournalEntry entry(JournalEntry::Kind kind, std::vector<std::string> fields)
{
    JournalEntry e;
    e.kind = kind;
    e.fields = std::move(fields);
    return e;
}

// One entry of each kind, with fields a plain line cannot hold as they are: a comma and a space in
// a key, a tab and a line break in a value, a percent sign in an ini value, and empty fields.
const std::vector<JournalEntry> everyKind = {
    entry(JournalEntry::Folder, {"C:\\Program Files\\Probe"}),
    entry(JournalEntry::File, {"C:\\Program Files\\Probe\\a.exe"}),
    entry(JournalEntry::Replace, {"C:\\Windows\\System\\s.dll", "C:\\Windows\\System\\s.dll.~jb"}),
    entry(JournalEntry::Count, {"C:\\Windows\\System\\s.dll", "-1"}),
    entry(JournalEntry::Key, {"HKLM", "Software\\Probe, Inc\\x"}),
    entry(JournalEntry::Value, {"HKCU", "Software\\Probe", "Name\twith tab", "1", "41420043\r\n0A00"}),
    entry(JournalEntry::Value, {"HKCU", "Software\\Probe", "", "-1", ""}),
    entry(JournalEntry::Ini, {"C:\\Windows\\win.ini", "Sec", "Key", "7", "old 100% value"}),
    entry(JournalEntry::Register, {"C:\\Program Files\\Probe\\r.dll"}),
    entry(JournalEntry::Pending, {"C:\\Windows\\System\\s.001", ""}),
    entry(JournalEntry::WinInit, {"C:\\WINDOWS\\SYSTEM\\S.DLL", "C:\\WINDOWS\\TEMP\\TMP1.TMP", "3"}),
};

// Header first, then one line per entry, and the finished line only when asked for.
std::string journalOf(const std::vector<JournalEntry>& entries, bool finished = false)
{
    std::string text = InstallJournalText::header(product, folder);
    for (const JournalEntry& e : entries)
        text += InstallJournalText::line(e);
    return finished ? text + InstallJournalText::finishedLine() : text;
}

} // namespace

// The entries are compared whole, so every field, empty ones included, must come back exactly as
// written.
TEST(InstallJournalText, ReadsBackEveryKindOfEntry)
{
    // The hex data of the value entry is checked as hex; build it from bytes.
    std::vector<JournalEntry> entries = everyKind;
    // The data holds a NUL, a CR and an LF, so the hex form must carry bytes that a line could
    // not.
    entries[5].fields[4] = InstallJournalText::toHex(std::string("AB\0C\r\n", 6));
    InstallJournalText journal;
    std::string problem;
    ASSERT_TRUE(journal.parse(journalOf(entries), product, folder, problem)) << problem;
    EXPECT_EQ(journal.entries(), entries);
    // No finished line was written, so the journal must not count as finished.
    EXPECT_FALSE(journal.finished());
    EXPECT_EQ(journal.skipped(), 0u);
    std::string data;
    ASSERT_TRUE(InstallJournalText::fromHex(journal.entries()[5].fields[4], data));
    EXPECT_EQ(data, std::string("AB\0C\r\n", 6));
}

TEST(InstallJournalText, EveryLineEndsWithCrLfAndHoldsNoControlByte)
{
    // The finished line is included, so it too is held to the byte rules below.
    std::string text = journalOf(everyKind, true);
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        // Each LF must follow a CR and each CR must precede an LF; any other byte below 32 except
        // a tab fails, so line() must escape the tabs and line breaks inside fields.
        if (byte == '\n')
            EXPECT_EQ(text[i - 1], '\r');
        else if (byte == '\r')
            EXPECT_EQ(text[i + 1], '\n');
        else
            EXPECT_TRUE(byte >= 32 || byte == '\t') << "byte " << int(byte) << " at " << i;
    }
}

TEST(InstallJournalText, FinishedJournalIsTold)
{
    InstallJournalText journal;
    std::string problem;
    // One entry followed by the finished line; the entry must still be read.
    ASSERT_TRUE(journal.parse(journalOf({everyKind[0]}, true), product, folder, problem));
    EXPECT_TRUE(journal.finished());
    EXPECT_EQ(journal.entries().size(), 1u);
}

TEST(InstallJournalText, RefusesAnotherInstallationsJournal)
{
    struct Case {
        const char* name;
        std::string text;
    };
    // Each of these must fail with a problem text: another product or folder, no header or a cut
    // one, an empty text, a text longer than maxSize, and a product field with a NUL between "Pro"
    // and "be".
    const Case cases[] = {
        {"another product", InstallJournalText::header("Other", folder)},
        {"another folder", InstallJournalText::header(product, "C:\\Other")},
        {"no header", InstallJournalText::line(everyKind[0])},
        {"header cut short", InstallJournalText::header(product, folder).substr(0, 20)},
        {"empty", ""},
        {"too large", InstallJournalText::header(product, folder) + std::string(InstallJournalText::maxSize, 'x')},
        {"header with NUL", std::string("SETUPJNL\t1\tPro\0be\t", 18) + folder + "\r\n"},
    };
    for (const Case& c : cases) {
        InstallJournalText journal;
        std::string problem;
        EXPECT_FALSE(journal.parse(c.text, product, folder, problem)) << c.name;
        EXPECT_FALSE(problem.empty()) << c.name;
        // A refused journal must yield no entries, not the ones read before the refusal.
        EXPECT_TRUE(journal.entries().empty()) << c.name;
    }
}

// The header's folder differs from the expected one in letter case and in its trailing backslash,
// yet parse must accept it.
TEST(InstallJournalText, FolderComparedAsWindowsDoes)
{
    InstallJournalText journal;
    std::string problem;
    EXPECT_TRUE(
        journal.parse(InstallJournalText::header(product, "c:\\program files\\PROBE\\"), product, folder, problem))
        << problem;
}

TEST(InstallJournalText, SkipsEveryMalformedLineAndKeepsTheRest)
{
    const std::string good = InstallJournalText::line(everyKind[1]);
    // Going by everyKind, a count of -1, a value of type -1 with empty data and an ini state of 7
    // with an old value are accepted, while the count of -2, data on type -1 and an old value with
    // state 0 here are not; a replace backup must lie in the target's folder under a backup name.
    const char* const bad[] = {
        "file\tprobe.exe",                                       // relative
        "file\t..\\..\\Windows\\x.dll",                          // relative, climbing
        "file\tC:\\Program Files\\..\\Windows\\x.dll",           // climbing
        "file\t\\\\?\\C:\\Windows\\x.dll",                       // device prefix
        "file\t\\\\server\\share\\x.dll",                        // outside any drive
        "file\t1:\\x.dll",                                       // no drive letter
        "file\tC:\\a%00b",                                       // NUL in a path
        "file\tC:\\a%0",                                         // escape cut short
        "file\tC:\\a%zz",                                        // no escape
        "file",                                                  // field missing
        "file\tC:\\a\tC:\\b",                                    // field too many
        "remove\tC:\\a",                                         // unknown kind
        "replace\tC:\\Windows\\s.dll\tC:\\Program Files\\s.dll", // backup elsewhere
        "replace\tC:\\Windows\\s.dll\tC:\\Windows\\s.dll",       // backup is the file
        "replace\tC:\\Windows\\s.dll\tC:\\Windows\\user.dll",    // another file of the folder
        "replace\tC:\\Windows\\s.dll\tC:\\Windows\\s.dll.~jbx",  // no backup name
        "replace\tC:\\Windows\\s.dll\tC:\\Windows\\s.0a1",       // no number
        "count\tC:\\s.dll\t-2",                                  // no count
        "count\tC:\\s.dll\t99999999999",                         // too large
        "count\tC:\\s.dll\t1x",                                  // no number
        "key\tHKXX\tSoftware",                                   // unknown root
        "key\tHKLM\t",                                           // the root itself
        "value\tHKLM\tSoftware\tn\t1\t4",                        // odd hex
        "value\tHKLM\tSoftware\tn\t-1\t41",                      // data of no value
        "value\tHKLM\tSoftware\tn\t12\t",                        // unknown type
        "ini\tC:\\a.ini\ts\tk\t8\t",                             // unknown state
        "ini\tC:\\a.ini\ts\tk\t0\told",                          // old value of no key
        "pending\tC:\\a\trelative",                              // relative target
        "wininit\tC:\\a\tC:\\b\t4",                              // unknown state
    };
    for (const char* line : bad) {
        InstallJournalText journal;
        std::string problem;
        // Each bad line sits between two good ones: parse must still succeed, keep both neighbours
        // and count exactly one skipped line.
        std::string text = InstallJournalText::header(product, folder) + good + line + "\r\n" + good;
        ASSERT_TRUE(journal.parse(text, product, folder, problem)) << line;
        EXPECT_EQ(journal.entries().size(), 2u) << line;
        EXPECT_EQ(journal.skipped(), 1u) << line;
    }
}

TEST(InstallJournalText, HostileInputIsSkipped)
{
    const std::string head = InstallJournalText::header(product, folder);
    const std::string good = InstallJournalText::line(everyKind[1]);
    struct Case {
        const char* name;
        std::string text;
        std::size_t entries;
    };
    // A cut last line loses its CR LF (size minus 2), so only the first good line counts; the
    // count of 0 for a bare LF means neither of its lines is taken; after the finished line
    // nothing more is read; "C:\" plus 257 letters makes 260 characters and is refused.
    const Case cases[] = {
        {"line of 1 MB", head + good + "file\tC:\\" + std::string(1024 * 1024, 'a') + "\r\n" + good, 2},
        {"NUL bytes", head + good + std::string("file\tC:\\a\0b\r\n", 13) + good, 2},
        {"last line cut short", head + good + good.substr(0, good.size() - 2), 1},
        {"bare LF", head + "file\tC:\\a\nfile\tC:\\b\r\n", 0},
        {"entries after finished", head + good + InstallJournalText::finishedLine() + good, 1},
        {"path of 260 characters", head + "file\tC:\\" + std::string(257, 'a') + "\r\n", 0},
    };
    for (const Case& c : cases) {
        InstallJournalText journal;
        std::string problem;
        ASSERT_TRUE(journal.parse(c.text, product, folder, problem)) << c.name;
        EXPECT_EQ(journal.entries().size(), c.entries) << c.name;
        // Every kept entry must equal the good line's entry, so nothing of a skipped line may end
        // up in one.
        for (const JournalEntry& e : journal.entries())
            EXPECT_EQ(e, everyKind[1]) << c.name;
    }
}

TEST(InstallJournalText, ProductOfHeader)
{
    std::string name;
    // A journal with no entries still has a header; a text that begins with an entry line has
    // none.
    ASSERT_TRUE(InstallJournalText::productOf(journalOf({}), name));
    EXPECT_EQ(name, product);
    EXPECT_FALSE(InstallJournalText::productOf("file\tC:\\a\r\n", name));
}

TEST(InstallJournalText, RemovesOneWinInitRenameLine)
{
    struct Case {
        const char* name;
        std::string before;
        bool dropEmpty;
        std::string after;
    };
    // With dropEmpty the emptied [Rename] header goes too, and without it the header stays;
    // matching ignores letter case, only the [Rename] section is searched (the same line under [A]
    // stays), and a missing line or section leaves the text as it was.
    const Case cases[] = {
        {"only line, section made", "[Rename]\r\nC:\\T.DLL=C:\\S.TMP\r\n", true, ""},
        {"only line, section was there", "[Rename]\r\nC:\\T.DLL=C:\\S.TMP\r\n", false, "[Rename]\r\n"},
        {"first of two", "[Rename]\r\nc:\\t.dll=c:\\s.tmp\r\nNUL=C:\\X\r\n", true, "[Rename]\r\nNUL=C:\\X\r\n"},
        {"other sections stay", "[A]\r\nC:\\T.DLL=C:\\S.TMP\r\n[Rename]\r\nC:\\T.DLL=C:\\S.TMP\r\n[B]\r\nk=v\r\n", true,
         "[A]\r\nC:\\T.DLL=C:\\S.TMP\r\n[B]\r\nk=v\r\n"},
        {"no such line", "[Rename]\r\nNUL=C:\\X\r\n", true, "[Rename]\r\nNUL=C:\\X\r\n"},
        {"no section", "", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(removeWinInitRename(c.before, "C:\\T.DLL", "C:\\S.TMP", c.dropEmpty), c.after) << c.name;
}

TEST(InstallJournalText, RemovesOnePendingPair)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string before;
        std::string source;
        std::string target;
        std::string after;
    };
    const Case cases[] = {
        {"the only move", "\\??\\C:\\s.tmp\0!\\??\\C:\\t.dll\0\0"s, "C:\\s.tmp", "C:\\t.dll", ""},
        {"a deletion among others", "\\??\\C:\\a\0\0\\??\\C:\\t.001\0\0\\??\\C:\\b\0\\??\\C:\\c\0\0"s, "C:\\T.001", "",
         "\\??\\C:\\a\0\0\\??\\C:\\b\0\\??\\C:\\c\0\0"s},
        {"target differs", "\\??\\C:\\s.tmp\0!\\??\\C:\\u.dll\0\0"s, "C:\\s.tmp", "C:\\t.dll",
         "\\??\\C:\\s.tmp\0!\\??\\C:\\u.dll\0\0"s},
        {"a move is no deletion", "\\??\\C:\\s.tmp\0!\\??\\C:\\t.dll\0\0"s, "C:\\s.tmp", "",
         "\\??\\C:\\s.tmp\0!\\??\\C:\\t.dll\0\0"s},
        {"without prefixes", "C:\\s.tmp\0C:\\t.dll\0\0"s, "C:\\s.tmp", "C:\\t.dll", ""},
        {"empty", "", "C:\\s.tmp", "", ""},
        {"a network path", "\\??\\UNC\\srv\\p\\a\0\0\\??\\C:\\b\0\0\0"s, "\\\\srv\\p\\a", "", "\\??\\C:\\b\0\0\0"s},
        {"UNC only after the prefix", "UNC\\srv\\a\0\0\0"s, "\\\\srv\\a", "", "UNC\\srv\\a\0\0\0"s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(removePendingPair(c.before, c.source, c.target), c.after) << c.name;
}

TEST(InstallJournalText, RemovesTheNewestOrTheFirstPendingPair)
{
    using namespace std::string_literals;
    // Two deletions of the same file, differing in letter case: false removes the first, "C:\a",
    // and true removes the last, "C:\A".
    const std::string twice = "\\??\\C:\\a\0\0\\??\\C:\\b\0\0\\??\\C:\\A\0\0\0"s;
    EXPECT_EQ(removePendingPair(twice, "C:\\a", "", false), "\\??\\C:\\b\0\0\\??\\C:\\A\0\0\0"s);
    EXPECT_EQ(removePendingPair(twice, "C:\\a", "", true), "\\??\\C:\\a\0\0\\??\\C:\\b\0\0\0"s);
}

// The wide form keeps every character of the others' entries; the names are compared by the
// function given, here exactly.
TEST(InstallJournalText, RemovesOneWidePendingPair)
{
    using namespace std::string_literals;
    auto exact = [](const std::wstring& a, const std::wstring& b) { return a == b; };
    const std::wstring others = L"\\??\\C:\\\u0416\u4e2d.txt\0!\\??\\C:\\\u00e9\0"s;
    const std::wstring value = L"\\??\\C:\\t.001\0\0"s + others + L"\0"s;
    // With the exact comparison "C:\T.001" finds nothing, so the value comes back unchanged;
    // removing the only pair leaves an empty string, terminator included.
    EXPECT_EQ(removePendingPair(value, L"C:\\t.001", L"", exact, true), others + L"\0"s);
    EXPECT_EQ(removePendingPair(value, L"C:\\T.001", L"", exact, true), value);
    EXPECT_EQ(removePendingPair(L"\\??\\C:\\t.001\0\0\0"s, L"C:\\t.001", L"", exact, false), L"");
}

TEST(InstallJournalText, BackupNames)
{
    struct Case {
        const char* target;
        const char* backup;
        bool taken;
    };
    // Accepted: ".~jb" with no digits or two, a three-digit number in place of the extension, or
    // in place of the first three characters as for dllhost.exe, and one added to a name with no
    // extension; refused: four digits, another folder, another name, and the file itself.
    const Case cases[] = {
        {"C:\\W\\s.dll", "C:\\W\\s.dll.~jb", true},      {"C:\\W\\s.dll", "C:\\W\\S.DLL.~JB12", true},
        {"C:\\W\\s.dll", "C:\\W\\s.dll.~jb1234", false}, {"C:\\W\\s.dll", "C:\\W\\s.001", true},
        {"C:\\W\\s.dll", "C:\\W\\s.998", true},          {"C:\\W\\dllhost.exe", "C:\\W\\001host.exe", true},
        {"C:\\W\\a.txt", "C:\\W\\a.042", true},          {"C:\\W\\noext", "C:\\W\\noext.007", true},
        {"C:\\W\\s.dll", "C:\\V\\s.001", false},         {"C:\\W\\s.dll", "C:\\W\\t.001", false},
        {"C:\\W\\s.dll", "C:\\W\\s.dll", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isBackupName(c.target, c.backup), c.taken) << c.target << " " << c.backup;
    // Names made by restartBackupName across the tested numbers must pass isBackupName, so the two
    // functions agree.
    for (int n : {1, 37, 998})
        EXPECT_TRUE(isBackupName("C:\\W\\lib.dll", restartBackupName("C:\\W\\lib.dll", n))) << n;
}
