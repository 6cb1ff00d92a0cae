// InstallLog: collecting the lines of setup.log and writing the file.
#include "InstallLog.h"

#include <cstddef>
#include <cstdio>
#include <utility>

#include "SetupLogText.h"

namespace {

// The list of each entry kind for list types 0, 1, 2 and 4; ListCount drops the entry.
InstallLog::List listFor(InstallLog::EntryKind kind, std::int32_t type)
{
    if (type != InstallLog::Application && type != InstallLog::System && type != InstallLog::Shared &&
        type != InstallLog::Shortcut)
        return InstallLog::ListCount;
    switch (kind) {
    case InstallLog::File:
        if (type == InstallLog::System)
            return InstallLog::StdFiles;
        if (type == InstallLog::Shared)
            return InstallLog::SharedFiles;
        return InstallLog::AppFiles;
    case InstallLog::Folder:
        return type == InstallLog::Application ? InstallLog::AppDir : InstallLog::AppFolders;
    case InstallLog::SelfRegistered:
        return InstallLog::RegDlls;
    case InstallLog::RegistryKey:
        return InstallLog::RegEntry;
    case InstallLog::RunBeforeRemoval:
        return InstallLog::RunApps;
    }
    return InstallLog::ListCount;
}

} // namespace

InstallLog::InstallLog(const std::string& folder, const std::string& fileName, bool disabled)
    : m_path(!folder.empty() && folder.back() == '\\' ? folder + fileName : folder + "\\" + fileName),
      m_disabled(disabled)
{
    addEntry(File, m_path);
    m_earlier[AppFiles] = m_lists[AppFiles].size();
}

void InstallLog::setListType(std::int32_t type)
{
    if (!m_disabled)
        m_listType = type;
}

void InstallLog::addCommon(const std::string& line)
{
    if (m_disabled)
        return;
    // A line break would start another line of setup.log, and the uninstaller finds the
    // dialog texts by their line number: keep the line, blank out the break. A NUL byte makes
    // the uninstaller take the whole log for binary data and remove nothing.
    std::string text = line;
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    m_lists[Common].push_back(text);
}

void InstallLog::addEntry(EntryKind kind, const std::string& text)
{
    addEntry(kind, text, m_listType);
}

void InstallLog::addEntry(EntryKind kind, const std::string& text, std::int32_t listType)
{
    if (m_disabled)
        return;
    // setup.log holds one entry a line. An entry with a line break in it would be read back as
    // other entries, perhaps of another section, and the uninstaller would remove what was never
    // installed; no file or key name has one, so such an entry is not kept.
    if (text.find_first_of("\r\n") != std::string::npos)
        return;
    List list = listFor(kind, listType);
    if (list != ListCount && !listedEarlier(list, text))
        m_lists[list].push_back(text);
}

void InstallLog::addUncounted(const std::string& path)
{
    if (m_disabled)
        return;
    for (const std::string& line : m_uncounted)
        if (sameName(line, path))
            return;
    m_uncounted.push_back(path);
}

void InstallLog::removeUncounted(const std::string& path)
{
    for (auto line = m_uncounted.begin(); line != m_uncounted.end();)
        line = sameName(*line, path) ? m_uncounted.erase(line) : line + 1;
}

void InstallLog::takeEarlier(List list, const std::vector<std::string>& fileOrder)
{
    if (m_disabled || list == Common || list == RunApps || list >= ListCount)
        return;
    std::vector<std::string>& lines = m_lists[list];
    std::vector<std::string> merged(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(m_earlier[list]));
    for (auto line = fileOrder.rbegin(); line != fileOrder.rend(); ++line) {
        bool known = line->empty() || line->find_first_of("\r\n") != std::string::npos;
        for (const std::string& kept : merged)
            known = known || sameName(kept, *line);
        if (!known)
            merged.push_back(*line);
    }
    std::size_t earlier = merged.size();
    for (std::size_t i = m_earlier[list]; i < lines.size(); ++i)
        merged.push_back(lines[i]);
    lines = std::move(merged);
    m_earlier[list] = earlier;
}

void InstallLog::takeEarlierUncounted(const std::vector<std::string>& fileOrder)
{
    for (auto line = fileOrder.rbegin(); line != fileOrder.rend(); ++line)
        if (!line->empty()) {
            addUncounted(*line);
            m_earlierUncounted.push_back(*line);
        }
}

bool InstallLog::listedEarlierUncounted(const std::string& path) const
{
    for (const std::string& line : m_earlierUncounted)
        if (sameName(line, path))
            return true;
    return false;
}

bool InstallLog::listedEarlier(EntryKind kind, const std::string& text) const
{
    List list = listFor(kind, m_listType);
    return list != ListCount && listedEarlier(list, text);
}

bool InstallLog::listedEarlier(List list, const std::string& line) const
{
    for (std::size_t i = 0; i < m_earlier[list]; ++i)
        if (sameName(m_lists[list][i], line))
            return true;
    return false;
}

bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

bool InstallLog::contains(List list, const std::string& line) const
{
    for (const std::string& entry : m_lists[list])
        if (sameName(entry, line))
            return true;
    return false;
}

const char* InstallLog::listName(List list)
{
    static_assert(static_cast<int>(ListCount) == SetupLogText::FixedSectionCount &&
                      static_cast<int>(RunApps) == SetupLogText::RunApps,
                  "the lists are setup.log's nine fixed sections in their order");
    return SetupLogText::sectionName(static_cast<SetupLogText::Section>(list));
}

bool InstallLog::takeEarlierLog(const std::string& text, const std::string& productName)
{
    // A log cut short could end in the first part of some other path: only a whole one, its
    // last line ended and its nine lists all there, is taken. Only the product's own log counts.
    SetupLogText earlier;
    std::string problem;
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0 || !earlier.parse(text, problem) ||
        earlier.productName() != productName)
        return false;
    for (int list = SharedFiles; list < RunApps; ++list)
        takeEarlier(static_cast<List>(list), earlier.lines(static_cast<SetupLogText::Section>(list)));
    takeEarlierUncounted(earlier.lines(SetupLogText::Uncounted));
    return true;
}

std::string InstallLog::text() const
{
    std::string text = "[COMMON]\r\n";
    for (const std::string& line : m_lists[Common])
        text += line + "\r\n";
    for (int list = SharedFiles; list < ListCount; ++list) {
        text += std::string("[") + listName(static_cast<List>(list)) + "]\r\n";
        const std::vector<std::string>& lines = m_lists[list];
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            text += *line + "\r\n";
    }
    if (!m_uncounted.empty()) {
        text += std::string("[") + SetupLogText::sectionName(SetupLogText::Uncounted) + "]\r\n";
        for (auto line = m_uncounted.rbegin(); line != m_uncounted.rend(); ++line)
            text += *line + "\r\n";
    }
    return text;
}

bool readWholeFile(const std::string& path, std::size_t limit, std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    text.clear();
    char buffer[4096];
    bool whole = true;
    for (;;) {
        std::size_t read = std::fread(buffer, 1, sizeof buffer, file);
        if (read == 0) {
            whole = std::ferror(file) == 0;
            break;
        }
        if (text.size() + read > limit) {
            whole = false;
            break;
        }
        text.append(buffer, read);
    }
    std::fclose(file);
    return whole;
}

bool writeWholeFile(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fclose(file) == 0 && written;
    // A file cut short by a full disk would be read by the uninstaller as the whole log.
    if (!written)
        std::remove(path.c_str());
    return written;
}
