// SetupLogText: setup.log read back into its lists, checked as a whole, and written out again.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class SetupLogText {
public:
    // The nine lists every log holds, in their order, then the ones written only when they have
    // lines: UNCOUNTED (shared files whose count this installation did not raise) and REMOVING
    // (counted files whose count a removal is lowering: the count before, a comma, the path).
    enum Section {
        Common,
        SharedFiles,
        StdFiles,
        AppFiles,
        AppFolders,
        AppDir,
        RegEntry,
        RegDlls,
        RunApps,
        Uncounted,
        Removing,
        SectionCount
    };
    static constexpr int FixedSectionCount = Uncounted;
    static constexpr std::size_t DialogLineCount = 13;

    // False with a reason when the text is not a whole setup.log. A log cut short (a missing
    // header or a last line without its line end) is refused as a whole, because its last
    // line may be the beginning of some other file's path. COMMON is read by position: the
    // product name line and then 13 dialog lines, whatever they hold.
    bool parse(const std::string& text, std::string& problem);

    const std::string& productName() const { return m_productName; }
    // Line n of the uninstaller's dialog texts; empty past the last.
    const std::string& dialogLine(std::size_t n) const;
    // The lines in file order (newest first); empty lines of the lists are not kept.
    const std::vector<std::string>& lines(Section section) const { return m_lines[section]; }
    std::vector<std::string>& lines(Section section) { return m_lines[section]; }
    // The command of the RUNAPPS BeforeUninstall line; empty when there is none.
    std::string beforeUninstall() const;
    // The RUNAPPS line that names command as the BeforeUninstall program.
    static std::string beforeUninstallLine(const std::string& command);
    // False for a SHAREDFILES or STDFILES path listed under UNCOUNTED.
    bool counted(const std::string& path) const;
    // Sections this reader does not know, with their lines, in file order.
    const std::vector<std::pair<std::string, std::vector<std::string>>>& otherSections() const { return m_other; }

    // The log as setup.log holds it: the nine lists, then every further section that has lines.
    // Lines are written in the order held, so a parsed log is written back byte for byte.
    std::string text() const;

    static const char* sectionName(Section section);

private:
    std::string m_productName;
    std::vector<std::string> m_lines[SectionCount];
    std::vector<std::pair<std::string, std::vector<std::string>>> m_other;
};

// A REGENTRY line: the root text, a comma, and all the rest as the subkey, commas included.
struct KeyLine {
    std::string root;
    std::string subkey;
};
// False for a line without a comma or with an empty subkey.
bool splitKeyLine(const std::string& line, KeyLine& key);

// True for a full path that names one place by itself: a drive letter, a colon and a backslash,
// or a network path (\\server\share\...), with no "." or ".." step, no wildcard, control
// character or other character a file name cannot hold, and shorter than 260 characters. Relative
// lines would be taken against whatever the current folder is; device paths (\\.\, \\?\) are
// no files of an installation.
bool isAbsolutePath(const std::string& path);
