// InstallLog: the lines of setup.log, from which the product's uninstaller removes it again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class InstallLog {
public:
    enum EntryKind : std::int32_t {
        File = 1,
        Folder = 2,
        SelfRegistered = 4,
        RegistryKey = 8,
        RunBeforeRemoval = 32,
    };
    enum ListType : std::int32_t { Application = 0, System = 1, Shared = 2, Shortcut = 4 };
    // The lists in the order setup.log holds them.
    enum List { Common, SharedFiles, StdFiles, AppFiles, AppFolders, AppDir, RegEntry, RegDlls, RunApps, ListCount };

    // path: folder, a backslash unless folder ends with one, and fileName ("\setup.log" for
    // an empty folder). Unless disabled, the path itself is the first APPFILES entry.
    InstallLog(const std::string& folder, const std::string& fileName, bool disabled);

    const std::string& path() const { return m_path; }
    bool disabled() const { return m_disabled; }
    std::int32_t listType() const { return m_listType; }
    void setListType(std::int32_t type);

    void addCommon(const std::string& line);
    // Under the current list type; kinds that have no list for the type are dropped. An entry
    // that the earlier log of a reinstallation already holds is not added twice.
    void addEntry(EntryKind kind, const std::string& text);
    void addEntry(EntryKind kind, const std::string& text, std::int32_t listType);

    // A shared or system file whose SharedDLLs count this installation did not increase: the
    // removal must not take one off. Written as the section [UNCOUNTED], after [RUNAPPS] and
    // only when it has lines, so that every other log stays as it always was.
    void addUncounted(const std::string& path);
    // The file is counted after all (a later record of the same file had flag 4).
    void removeUncounted(const std::string& path);
    const std::vector<std::string>& uncountedLines() const { return m_uncounted; }

    // The lines of the product's own earlier setup.log in the same folder, for a reinstallation
    // into it: every list but COMMON and RUNAPPS, in file order (newest first). They come
    // before this run's entries, as the oldest, so that one removal takes away both runs.
    void takeEarlier(List list, const std::vector<std::string>& fileOrder);
    void takeEarlierUncounted(const std::vector<std::string>& fileOrder);
    // The earlier setup.log's text taken as above, but only a whole log (as the uninstaller
    // reads it, its last line ended by CR LF) whose product name is productName; false when it
    // is not taken.
    bool takeEarlierLog(const std::string& text, const std::string& productName);
    // Whether the earlier log of a reinstallation holds the line in that list.
    bool listedEarlier(List list, const std::string& line) const;
    // The same for an entry of that kind under the current list type.
    bool listedEarlier(EntryKind kind, const std::string& text) const;
    // Whether the earlier log listed the file as not counted by it.
    bool listedEarlierUncounted(const std::string& path) const;

    // Whether the list holds the line, letters compared without regard to case as Windows
    // compares file and key names.
    bool contains(List list, const std::string& line) const;
    // Lines in the order they were added.
    const std::vector<std::string>& lines(List list) const { return m_lists[list]; }
    const std::vector<std::string>& commonLines() const { return m_lists[Common]; }
    const std::vector<std::string>& runAppsLines() const { return m_lists[RunApps]; }

    // The whole of setup.log: nine headers, COMMON in order, every other list newest first,
    // every line ended by CR LF.
    std::string text() const;

    static const char* listName(List list);

private:
    std::string m_path;
    bool m_disabled;
    std::int32_t m_listType = Application;
    std::vector<std::string> m_lists[ListCount];
    // How many lines at the front of each list came from the earlier log (or, for APPFILES,
    // are the log's own path).
    std::size_t m_earlier[ListCount] = {};
    std::vector<std::string> m_uncounted;
    std::vector<std::string> m_earlierUncounted;
};

// Names compared as Windows compares file and key names: a-z equal to A-Z, other bytes exact.
bool sameName(const std::string& a, const std::string& b);

// Reads the whole of a file of at most limit bytes; false when it cannot or it is longer.
bool readWholeFile(const std::string& path, std::size_t limit, std::string& text);
// Writes text to path byte for byte; false, with nothing left at path, when that fails.
bool writeWholeFile(const std::string& path, const std::string& text);
