// InstallJournalText: the lines of setup.jnl, what a running installation has changed so far.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One change, written before it is made, with what it takes to undo it.
struct JournalEntry {
    enum Kind {
        // path: a folder that did not exist.
        Folder,
        // path: a file that did not exist.
        File,
        // path, backup: a file with earlier content, kept as backup (isBackupName) until the end.
        Replace,
        // path, count: the SharedDLLs count found for path; -1 for no value.
        Count,
        // root, subkey: a key that did not exist.
        Key,
        // root, subkey, name, type, data: the value as it was; type -1 for no value, data in hex.
        Value,
        // file, section, key, state, old value: state is a sum of IniFileExisted,
        // IniSectionExisted and IniKeyExisted; the old value only when the key existed.
        Ini,
        // path: a library this run created and is about to register.
        Register,
        // source, target: a move left to the next restart (target empty: a deletion).
        Pending,
        // target, source, state: a WinInit.Ini [Rename] line "target=source"; state is a sum of
        // IniFileExisted and IniSectionExisted for WinInit.Ini and its [Rename] section.
        WinInit,
        KindCount
    };
    enum IniState { IniFileExisted = 1, IniSectionExisted = 2, IniKeyExisted = 4 };

    Kind kind = Folder;
    std::vector<std::string> fields;

    bool operator==(const JournalEntry& other) const { return kind == other.kind && fields == other.fields; }
};

class InstallJournalText {
public:
    // The first line of a journal, naming the product and the installation folder.
    static std::string header(const std::string& product, const std::string& folder);
    // One entry as a line ended by CR LF; fields are escaped so that any bytes fit.
    static std::string line(const JournalEntry& entry);
    // The last line of a journal whose installation ended with its setup.log in place.
    static std::string finishedLine();

    // The product a journal's header names; false without a header.
    static bool productOf(const std::string& text, std::string& product);
    // Reads a journal of the product in the folder (names compared as Windows does). False,
    // with a problem, for another product's or folder's journal, one without a header, or one
    // longer than maxSize. A malformed entry line (unknown kind, wrong field count, a relative
    // or device path, a backup outside its file's folder, a line longer than maxLine, bytes
    // that no writer makes) is skipped; skipped() counts them. A last line without CR LF was
    // cut short and is skipped as well.
    bool parse(const std::string& text, const std::string& product, const std::string& folder, std::string& problem);

    // In the order written, the oldest first.
    const std::vector<JournalEntry>& entries() const { return m_entries; }
    bool finished() const { return m_finished; }
    std::size_t skipped() const { return m_skipped; }

    // A path on a drive: letter, colon, backslash, then plain names; at most 259 characters.
    static bool isDrivePath(const std::string& path);
    // The registry value data as hex and back; false for text that is no even run of hex digits.
    static std::string toHex(const std::string& bytes);
    static bool fromHex(const std::string& hex, std::string& bytes);

    static const std::size_t maxSize = 16 * 1024 * 1024;
    static const std::size_t maxLine = 4096;

private:
    bool readEntry(const std::string& line, JournalEntry& entry) const;

    std::vector<JournalEntry> m_entries;
    bool m_finished = false;
    std::size_t m_skipped = 0;
};

// The name a file in use is moved aside to before its replacement at the next restart: in the
// file name, the last "dll" (or, without one, the extension after the last dot, or nothing)
// becomes the number n (1 to 998) in three digits.
std::string restartBackupName(const std::string& target, int n);
// The name the journal copies target to before changing it: target, ".~jb", then up to three
// digits when that name was taken.
std::string journalBackupName(const std::string& target, int n);
// Whether backup is a name either of the two gives for target; only such a file is ever moved
// over a file or deleted as a backup.
bool isBackupName(const std::string& target, const std::string& backup);
bool isJournalBackupName(const std::string& target, const std::string& backup);

// Removes the line "target=source" (letters compared as Windows does) from the [Rename] section
// of a WinInit.Ini text; with dropEmptySection also that section's header when no line is left
// in it. The text is returned unchanged when it holds no such line.
std::string removeWinInitRename(const std::string& text, const std::string& target, const std::string& source,
                                bool dropEmptySection);

// Removes from the strings of PendingFileRenameOperations (a REG_MULTI_SZ's bytes: pairs of
// source and target, each ended by NUL) the first pair moving source to target, or deleting
// source when target is empty; the names may carry the prefix \??\ and the target the mark !.
// A network path's \??\UNC\ stands for its two leading backslashes. With newest, the last
// matching pair goes instead of the first. The bytes are returned unchanged when no pair
// matches; an empty text when no pair is left.
std::string removePendingPair(const std::string& multiSz, const std::string& source, const std::string& target,
                              bool newest = false);
// The same for the value's wide strings, as the NT family keeps it, so that the entries of
// others stay as they are whatever their characters; same compares two names as Windows does.
std::wstring removePendingPair(const std::wstring& multiSz, const std::wstring& source, const std::wstring& target,
                               bool (*same)(const std::wstring&, const std::wstring&), bool newest);
