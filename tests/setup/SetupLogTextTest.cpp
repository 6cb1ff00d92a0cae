// Reading setup.log back: whole logs only, COMMON by position, key lines split once, plain paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SetupLogText.h"

namespace {

// Builds exactly SetupLogText::DialogLineCount CRLF-ended lines: entries of first fill the leading
// ones, any further lines are empty, and entries beyond the count are dropped.
std::string dialogLines(const std::vector<std::string>& first)
{
    std::string text;
    for (std::size_t n = 0; n < SetupLogText::DialogLineCount; ++n)
        text += (n < first.size() ? first[n] : std::string()) + "\r\n";
    return text;
}

// Gives a whole log: COMMON with the product name Probe and its dialog lines, then the nine lists
// in their fixed order, with tail after RUNAPPS. The REGENTRY and RUNAPPS lines carry commas past
// their first one, so a round trip shows that they are kept whole.
std::string logWith(const std::vector<std::string>& dialog, const std::string& tail = "")
{
    return "[COMMON]\r\nApplication_Name=Probe\r\n" + dialogLines(dialog) +
           "[SHAREDFILES]\r\nC:\\S\\s.dll\r\n[STDFILES]\r\n[APPFILES]\r\nC:\\P\\a.exe\r\nC:\\P\\setup.log\r\n"
           "[APPFOLDERS]\r\n[APPDIR]\r\nC:\\P\r\n[REGENTRY]\r\nHKLM,Software\\P, Pro\r\n[REGDLLS]\r\n"
           "[RUNAPPS]\r\nBeforeUninstall=C:\\P\\stop.exe,-q\r\n" +
           tail;
}

// Two dialog lines are given; the rest of the dialog block is empty lines.
const std::string wholeLog = logWith({"Uninstall Probe", "Remove it?"});

TEST(SetupLogText, ReadsAWholeLog)
{
    SetupLogText log;
    std::string problem;
    ASSERT_TRUE(log.parse(wholeLog, problem)) << problem;
    EXPECT_EQ(log.productName(), "Probe");
    EXPECT_EQ(log.dialogLine(0), "Uninstall Probe");
    EXPECT_EQ(log.dialogLine(1), "Remove it?");
    // The test expects index 12, the last dialog line, and index 13, past the end, both to read as
    // empty.
    EXPECT_EQ(log.dialogLine(2), "");
    EXPECT_EQ(log.dialogLine(12), "");
    EXPECT_EQ(log.dialogLine(13), "");
    EXPECT_EQ(log.lines(SetupLogText::AppFiles), (std::vector<std::string>{"C:\\P\\a.exe", "C:\\P\\setup.log"}));
    EXPECT_EQ(log.lines(SetupLogText::SharedFiles), std::vector<std::string>{"C:\\S\\s.dll"});
    EXPECT_TRUE(log.lines(SetupLogText::StdFiles).empty());
    EXPECT_EQ(log.lines(SetupLogText::RegEntry), std::vector<std::string>{"HKLM,Software\\P, Pro"});
    EXPECT_EQ(log.beforeUninstall(), "C:\\P\\stop.exe,-q");
    const std::vector<std::string>& runApps = log.lines(SetupLogText::RunApps);
    // beforeUninstallLine rebuilds the RUNAPPS line from the value, so finding it checks that
    // "BeforeUninstall=" was split off the stored line and nothing more.
    EXPECT_NE(std::find(runApps.begin(), runApps.end(), SetupLogText::beforeUninstallLine(log.beforeUninstall())),
              runApps.end());
    // s.dll is listed in SHAREDFILES and there is no UNCOUNTED section, so it counts.
    EXPECT_TRUE(log.counted("C:\\S\\s.dll"));
    // Byte for byte: parse followed by text() must give back its input unchanged.
    EXPECT_EQ(log.text(), wholeLog);
}

// A dialog line of the language file may start with '[' or be a header's very text: COMMON is
// the product name and the 13 lines after it, whatever they hold.
TEST(SetupLogText, DialogLinesAreReadByPosition)
{
    // Entries shaped like headers, the last one directly before the real [SHAREDFILES], must not
    // open or close a list while they sit inside the dialog block.
    const std::vector<std::string> dialog = {
        "[Caution]", "[APPFILES]", "Remove it?", "[RUNAPPS]", "", "[COMMON]", "x", "", "", "", "", "", "[SHAREDFILES]"};
    const std::string text = logWith(dialog);
    SetupLogText log;
    std::string problem;
    ASSERT_TRUE(log.parse(text, problem)) << problem;
    for (std::size_t n = 0; n < dialog.size(); ++n)
        EXPECT_EQ(log.dialogLine(n), dialog[n]) << n;
    // Two entries means the "[APPFILES]" dialog line added nothing to the real list.
    EXPECT_EQ(log.lines(SetupLogText::AppFiles).size(), 2u);
    EXPECT_EQ(log.lines(SetupLogText::SharedFiles), std::vector<std::string>{"C:\\S\\s.dll"});
    EXPECT_EQ(log.text(), text);
}

TEST(SetupLogText, LaterSectionsComeAfterTheNineAndAreWrittenBack)
{
    // UNCOUNTED is matched without regard to case, so "c:\s\S.dll" takes the count from
    // "C:\S\s.dll". The REMOVING line "2,C:\S\t.dll" makes t.dll counted, though SHAREDFILES does
    // not list it. EXTRA is unknown and is kept apart.
    const std::string text =
        wholeLog + "[UNCOUNTED]\r\nc:\\s\\S.dll\r\n[REMOVING]\r\n2,C:\\S\\t.dll\r\n[EXTRA]\r\nC:\\Windows\\win.ini\r\n";
    SetupLogText log;
    std::string problem;
    ASSERT_TRUE(log.parse(text, problem)) << problem;
    EXPECT_FALSE(log.counted("C:\\S\\s.dll"));
    EXPECT_TRUE(log.counted("C:\\S\\t.dll"));
    EXPECT_EQ(log.lines(SetupLogText::Removing), std::vector<std::string>{"2,C:\\S\\t.dll"});
    ASSERT_EQ(log.otherSections().size(), 1u);
    EXPECT_EQ(log.otherSections()[0].first, "EXTRA");
    EXPECT_EQ(log.otherSections()[0].second, std::vector<std::string>{"C:\\Windows\\win.ini"});
    EXPECT_EQ(log.text(), text);

    // Emptied later sections are not written at all; the nine always are.
    log.lines(SetupLogText::Removing).clear();
    log.lines(SetupLogText::Uncounted).clear();
    log.lines(SetupLogText::SharedFiles).clear();
    std::string shorter = log.text();
    EXPECT_EQ(shorter.find("[REMOVING]"), std::string::npos);
    EXPECT_EQ(shorter.find("[UNCOUNTED]"), std::string::npos);
    // SHAREDFILES is emptied, yet its header stays, followed directly by STDFILES.
    EXPECT_NE(shorter.find("[SHAREDFILES]\r\n[STDFILES]"), std::string::npos);
    SetupLogText again;
    // The shortened text still has to parse as a whole log.
    EXPECT_TRUE(again.parse(shorter, problem)) << problem;
}

TEST(SetupLogText, RefusesLogsThatAreNotWhole)
{
    std::string whole = wholeLog;
    std::string unknown = whole;
    // An unknown section placed among the nine is accepted; the check below shows its line stays
    // out of APPFILES.
    unknown.insert(unknown.find("[APPFOLDERS]"), "[EXTRA]\r\nC:\\Windows\\win.ini\r\n");
    // The refused cases are logs cut short, a stray line before COMMON, a list out of order, a
    // renamed product key, a NUL byte, 12 or 14 dialog lines, a list given twice, UNCOUNTED before
    // RUNAPPS, a later section given twice, and a long line of 0xFF bytes.
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {whole, true},
        {unknown, true},
        {whole.substr(0, whole.size() - 2), false},                   // last line without its end
        {whole.substr(0, whole.find("C:\\P\\setup.log") + 6), false}, // cut inside APPFILES
        {whole.substr(0, whole.find("[REGDLLS]")), false},            // the last headers are missing
        {whole.substr(0, whole.find("[SHAREDFILES]")), false},        // nothing but COMMON
        {"", false},
        {"\r\n", false},
        {"[COMMON]\r\n", false},
        {"C:\\P\\a.exe\r\n" + whole, false},
        {std::string(whole).replace(whole.find("[STDFILES]"), 10, "[APPDIR]"), false},
        {std::string(whole).replace(whole.find("Application_Name"), 16, "Product"), false},
        {std::string(whole).replace(whole.find("a.exe"), 1, std::string(1, '\0')), false},
        {std::string(whole).erase(whole.find("Remove it?"), 12), false},      // 12 dialog lines
        {std::string(whole).insert(whole.find("Remove it?"), "\r\n"), false}, // 14 dialog lines
        {whole + "[APPFILES]\r\nC:\\Windows\\win.ini\r\n", false},            // a list twice
        {std::string(whole).insert(whole.find("[RUNAPPS]"), "[UNCOUNTED]\r\n"), false},
        {whole + "[REMOVING]\r\n[REMOVING]\r\n", false},
        {std::string(4096, '\xff') + "\r\n", false},
    };
    for (const auto& c : cases) {
        SetupLogText log;
        std::string problem;
        EXPECT_EQ(log.parse(c.text, problem), c.accepted) << c.text.substr(0, 80) << ": " << problem;
        // parse leaves problem empty exactly when it accepts, and on refusal it names why.
        EXPECT_EQ(problem.empty(), c.accepted);
        if (c.text == unknown) {
            ASSERT_EQ(log.otherSections().size(), 1u);
            EXPECT_EQ(log.lines(SetupLogText::AppFiles).size(), 2u);
        }
    }
}

TEST(SetupLogText, LinesEndedByLineFeedAloneAreRead)
{
    std::string text = wholeLog;
    // Erasing the CR leaves the LF at position at, so the next search starts on that LF and finds
    // the next pair.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    SetupLogText log;
    std::string problem;
    ASSERT_TRUE(log.parse(text, problem)) << problem;
    // text() always writes CRLF, so the output matches the CRLF original and not the input.
    EXPECT_EQ(log.text(), wholeLog);
}

// The root is what comes before the first comma, and the subkey is everything after it, later
// commas and spaces included. A missing comma or an empty subkey is refused, but an empty root is
// accepted here.
TEST(SetupLogText, KeyLinesSplitAtTheFirstCommaOnly)
{
    const struct {
        const char* line;
        bool valid;
        const char* root;
        const char* subkey;
    } cases[] = {
        {"HKLM,Software\\P", true, "HKLM", "Software\\P"},
        {"HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\AuditOther, Pro", true, "HKLM",
         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\AuditOther, Pro"},
        {"HKCU,a,b,c", true, "HKCU", "a,b,c"},
        {"HKLM,", false, "", ""},
        {"HKLM", false, "", ""},
        {",Software", true, "", "Software"},
    };
    for (const auto& c : cases) {
        KeyLine key;
        EXPECT_EQ(splitKeyLine(c.line, key), c.valid) << c.line;
        if (c.valid) {
            EXPECT_EQ(key.root, c.root);
            EXPECT_EQ(key.subkey, c.subkey);
        }
    }
}

// Only a drive letter followed by a backslash, or a UNC server\share, is accepted. Drive-relative,
// rooted, relative and device-prefixed paths are refused, as are dot segments, wildcards, a later
// colon, control characters and forward slashes. "C:\" plus 256 characters is 259 long and passes,
// while 260 fails.
TEST(SetupLogText, OnlyPathsThatNameAPlaceByThemselves)
{
    const struct {
        std::string path;
        bool absolute;
    } cases[] = {
        {"C:\\P\\a.exe", true},
        {"c:\\", true},
        {"\\\\server\\share\\a", true},
        {"C:\\Program Files\\Tools, Misc\\a b.txt", true},
        {"C:a.exe", false},
        {"a.exe", false},
        {"\\a.exe", false},
        {"..\\a.exe", false},
        {"1:\\a", false},
        {"", false},
        {"\\\\\\a", false},
        {"\\\\.\\PhysicalDrive0", false},
        {"\\\\?\\C:\\Windows", false},
        {"\\\\server", false},
        {"C:\\P\\..\\Windows\\win.ini", false},
        {"C:\\P\\.\\a", false},
        {"C:\\P\\*.*", false},
        {"C:\\P\\a?", false},
        {"C:\\P\\a:stream", false},
        {"C:\\P\\a\tb", false},
        {"C:\\P/..\\x", false},
        {"C:\\" + std::string(256, 'x'), true},
        {"C:\\" + std::string(257, 'x'), false},
        {"C:\\" + std::string(1 << 20, 'x'), false},
    };
    // The message is cut to 80 characters, so the 1 MiB case does not flood the output.
    for (const auto& c : cases)
        EXPECT_EQ(isAbsolutePath(c.path), c.absolute) << c.path.substr(0, 80);
}

} // namespace
