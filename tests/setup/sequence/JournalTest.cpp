// The install journal under Wine: each handler's entry, written before its change, undone against
// the real registry, files and profile functions, from memory and from setup.jnl, twice.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ErrorLog.h"
#include "FileReplacer.h"
#include "IniHandler.h"
#include "InstallJournal.h"
#include "InstallLog.h"
#include "RegistryHandler.h"
#include "Rollback.h"
#include "SharedFileHandler.h"

namespace {

const char product[] = "JournalProbe";
const char probeKey[] = "Software\\JournalProbe";
const char sharedDlls[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char sessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";

std::string scratchFolder(const char* name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + name + "." + std::to_string(GetCurrentProcessId());
}

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Everything below a key as text: subkeys, value names, types and data, in the order Windows
// lists them; "absent" for no key.
std::string keyState(HKEY root, const std::string& subkey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "absent";
    std::string state;
    char name[256];
    BYTE data[1024];
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name;
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        state += std::string(name) + "=" + std::to_string(type) + ":" +
                 std::string(reinterpret_cast<char*>(data), dataSize) + ";";
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        state += "[" + std::string(name) + "]{" + keyState(root, subkey + "\\" + name) + "}";
    }
    RegCloseKey(key);
    return state;
}

void deleteTree(HKEY root, const std::string& subkey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    char name[256];
    for (;;) {
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        deleteTree(root, subkey + "\\" + name);
    }
    RegCloseKey(key);
    RegDeleteKeyA(root, subkey.c_str());
}

std::string folderState(const std::string& folder)
{
    if (!exists(folder))
        return "absent";
    std::string state;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return state;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "\\" + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            state += "[" + name + "]{" + folderState(path) + "}";
        else
            state += name + "=" + readFile(path) + ";";
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return state;
}

// One kind of change: set up what was there, make the change through the handler with a journal
// active, and tell the state that the rollback must bring back.
struct Case {
    const char* name;
    std::function<void(const std::string& folder)> before;
    std::function<void(const std::string& folder)> change;
    std::function<std::string(const std::string& folder)> state;
    JournalEntry::Kind expectedKind;
};

std::string valueText(HKEY root, const char* subkey, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "no key";
    char data[256] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::to_string(type) + ":" + std::string(data, size) : "no value";
}

void setDword(HKEY root, const char* subkey, const char* name, DWORD number)
{
    HKEY key = nullptr;
    RegCreateKeyExA(root, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
}

std::string pendingState()
{
    return valueText(HKEY_LOCAL_MACHINE, sessionManager, "PendingFileRenameOperations");
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"nested keys created", [](const std::string&) { deleteTree(HKEY_CURRENT_USER, probeKey); },
         [](const std::string&) {
             RegistryHandler registry;
             registry.apply(std::string("key,HKCU,Software\\JournalProbe\\A\\B"));
         },
         [](const std::string&) { return keyState(HKEY_CURRENT_USER, probeKey); }, JournalEntry::Key},
        {"value over another type",
         [](const std::string&) {
             deleteTree(HKEY_CURRENT_USER, probeKey);
             setDword(HKEY_CURRENT_USER, probeKey, "v", 5);
         },
         [](const std::string&) {
             RegistryHandler registry;
             registry.apply(std::string("value,HKCU,Software\\JournalProbe,v,S,text"));
         },
         [](const std::string&) { return keyState(HKEY_CURRENT_USER, probeKey); }, JournalEntry::Value},
        {"new value and default value in an existing key",
         [](const std::string&) {
             deleteTree(HKEY_CURRENT_USER, probeKey);
             setDword(HKEY_CURRENT_USER, probeKey, "other", 1);
         },
         [](const std::string&) {
             RegistryHandler registry;
             registry.apply(std::string("value,HKCU,Software\\JournalProbe,fresh,B,01 02 03"));
             registry.apply(std::string("value,HKCU,Software\\JournalProbe,(Default),S,x"));
         },
         [](const std::string&) { return keyState(HKEY_CURRENT_USER, probeKey); }, JournalEntry::Value},
        {"shared count that did not exist",
         [](const std::string& folder) {
             bool created = false;
             RegistryHandler::makeKey(HKEY_LOCAL_MACHINE, sharedDlls, created);
             SharedFileHandler::removeCount(folder + "\\shared.dll");
         },
         [](const std::string& folder) { SharedFileHandler::increaseCount(folder + "\\shared.dll"); },
         [](const std::string& folder) {
             return std::to_string(SharedFileHandler::readCount(folder + "\\shared.dll"));
         },
         JournalEntry::Count},
        {"shared count of another product",
         [](const std::string& folder) { SharedFileHandler::writeCount(folder + "\\shared.dll", 2); },
         [](const std::string& folder) { SharedFileHandler::increaseCount(folder + "\\shared.dll"); },
         [](const std::string& folder) {
             return std::to_string(SharedFileHandler::readCount(folder + "\\shared.dll"));
         },
         JournalEntry::Count},
        {"INI file created", [](const std::string& folder) { DeleteFileA((folder + "\\new.ini").c_str()); },
         [](const std::string& folder) {
             IniHandler ini(nullptr, nullptr);
             ini.apply(folder + "\\new.ini,Sec,Key,Value");
         },
         [](const std::string& folder) { return folderState(folder); }, JournalEntry::Ini},
        {"INI value replaced and section added",
         [](const std::string& folder) { writeFile(folder + "\\old.ini", "[Sec]\r\nKey=old\r\nOther=stays\r\n"); },
         [](const std::string& folder) {
             IniHandler ini(nullptr, nullptr);
             ini.apply(folder + "\\old.ini,Sec,Key,new");
             ini.apply(folder + "\\old.ini,Added,K,v");
         },
         [](const std::string& folder) { return folderState(folder); }, JournalEntry::Ini},
        {"file created", [](const std::string&) {},
         [](const std::string& folder) {
             journal::beforeWrite(folder + "\\made.txt");
             writeFile(folder + "\\made.txt", "new");
         },
         [](const std::string& folder) { return folderState(folder); }, JournalEntry::File},
        {"file replaced", [](const std::string& folder) { writeFile(folder + "\\kept.txt", "earlier content"); },
         [](const std::string& folder) {
             journal::beforeWrite(folder + "\\kept.txt");
             writeFile(folder + "\\kept.txt", "replaced");
         },
         [](const std::string& folder) { return folderState(folder); }, JournalEntry::Replace},
        {"folders created", [](const std::string&) {},
         [](const std::string& folder) {
             for (const char* name : {"\\a", "\\a\\b"}) {
                 journal::beforeFolder(folder + name);
                 CreateDirectoryA((folder + name).c_str(), nullptr);
             }
         },
         [](const std::string& folder) { return folderState(folder); }, JournalEntry::Folder},
        {"restart replacement scheduled", [](const std::string& folder) { writeFile(folder + "\\source.tmp", "new"); },
         [](const std::string& folder) {
             std::string source = folder + "\\source.tmp";
             std::string target = folder + "\\target.dll";
             journal::beforePending(source, target);
             MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING);
         },
         [](const std::string& folder) { return pendingState() + "|" + folderState(folder); }, JournalEntry::Pending},
    };
    return all;
}

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratchFolder("journal");
        CreateDirectoryA(folder.c_str(), nullptr);
        work = folder + "\\work";
        CreateDirectoryA(work.c_str(), nullptr);
    }
    void TearDown() override
    {
        setActiveJournal(nullptr);
        deleteTree(HKEY_CURRENT_USER, probeKey);
    }

    std::string folder;
    std::string work;
};

} // namespace

TEST_F(JournalTest, EachChangeIsJournaledAndUndoneTwice)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        c.before(work);
        const std::string before = c.state(work);
        std::vector<JournalEntry> entries;
        {
            InstallJournal journal(folder, product);
            ASSERT_TRUE(journal.valid());
            setActiveJournal(&journal);
            c.change(work);
            setActiveJournal(nullptr);
            entries = journal.entries();
            ASSERT_FALSE(entries.empty());
            EXPECT_EQ(entries.back().kind, c.expectedKind);
            EXPECT_NE(c.state(work), before) << "the change made no difference";
            // What a later run reads from the disk is what was journaled.
            std::string text;
            ASSERT_TRUE(readWholeFile(journal.path(), InstallJournalText::maxSize, text));
            InstallJournalText read;
            std::string problem;
            ASSERT_TRUE(read.parse(text, product, folder, problem)) << problem;
            EXPECT_EQ(read.entries(), entries);
            EXPECT_EQ(read.skipped(), 0u);
            journal.close();
        }
        std::vector<std::string> failures;
        rollBack(entries, folder + "\\setup.jnl", nullptr, failures);
        EXPECT_EQ(c.state(work), before);
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_FALSE(exists(folder + "\\setup.jnl"));
        // A rollback cut off and run again, or an entry whose change never happened.
        rollBack(entries, folder + "\\setup.jnl", nullptr, failures);
        EXPECT_EQ(c.state(work), before);
        EXPECT_TRUE(failures.empty());
    }
}

TEST_F(JournalTest, InterruptedInstallationIsUndoneFromTheFolder)
{
    const std::string appDir = folder + "\\App\\Sub";
    {
        InstallJournal journal(appDir, product);
        ASSERT_TRUE(journal.valid());
        setActiveJournal(&journal);
        // The folders made for the journal are the first entries, and count as made by the
        // first record that asks for them.
        ASSERT_EQ(journal.entries().size(), 2u);
        EXPECT_EQ(journal.entries()[0].fields[0], folder + "\\App");
        EXPECT_TRUE(journal::claimableOnWay(appDir + "\\x"));
        EXPECT_TRUE(journal::claimFolder(folder + "\\App"));
        EXPECT_FALSE(journal::claimFolder(folder + "\\App"));
        journal::beforeWrite(appDir + "\\a.exe");
        writeFile(appDir + "\\a.exe", "program");
        setActiveJournal(nullptr);
        // Killed here: the journal stays as it is on the disk.
    }
    std::vector<std::string> failures;
    EXPECT_FALSE(undoInterrupted(appDir, "AnotherProduct", nullptr, nullptr, failures));
    EXPECT_TRUE(exists(appDir + "\\a.exe"));
    EXPECT_TRUE(undoInterrupted(appDir, product, nullptr, nullptr, failures));
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(exists(folder + "\\App"));
}

TEST_F(JournalTest, WritingSetupLogFinishesTheJournal)
{
    writeFile(work + "\\setup.log", "earlier log");
    std::string log = work + "\\setup.log";
    {
        InstallJournal journal(work, product);
        ASSERT_TRUE(journal.valid());
        journal.beforeWrite(log);
        EXPECT_TRUE(exists(log + ".~jb"));
        writeFile(log, "this run's log");
        journal.written();
        EXPECT_FALSE(exists(journal.path()));
        EXPECT_FALSE(exists(log + ".~jb"));
    }
    EXPECT_EQ(readFile(log), "this run's log");

    // Killed after the journal was marked finished but before it was deleted: the next run
    // keeps the finished installation and only clears what is left.
    writeFile(log + ".~jb", "backup");
    JournalEntry replace;
    replace.kind = JournalEntry::Replace;
    replace.fields = {log, log + ".~jb"};
    writeFile(work + "\\setup.jnl", InstallJournalText::header(product, work) + InstallJournalText::line(replace) +
                                        InstallJournalText::finishedLine());
    std::vector<std::string> failures;
    EXPECT_TRUE(undoInterrupted(work, product, nullptr, nullptr, failures));
    EXPECT_EQ(readFile(log), "this run's log");
    EXPECT_FALSE(exists(log + ".~jb"));
    EXPECT_FALSE(exists(work + "\\setup.jnl"));
}

TEST_F(JournalTest, HostileJournalRemovesNothingItDoesNotName)
{
    // A journal naming files outside the folder by relative or device paths, a backup in another
    // folder, and a cut-off last line: only its one proper entry is followed.
    writeFile(work + "\\victim.txt", "user data");
    writeFile(folder + "\\other.txt", "user data");
    std::string text = InstallJournalText::header(product, work) + "file\t..\\other.txt\r\n" + "file\t\\\\?\\" + work +
                       "\\victim.txt\r\n" + "replace\t" + work + "\\victim.txt\t" + folder + "\\other.txt\r\n" +
                       "file\t" + work + "\\made.txt\r\n" + std::string("file\t") + work + "\\victim.txt";
    writeFile(work + "\\made.txt", "ours");
    writeFile(work + "\\setup.jnl", text);
    std::vector<std::string> failures;
    EXPECT_TRUE(undoInterrupted(work, product, nullptr, nullptr, failures));
    EXPECT_EQ(readFile(work + "\\victim.txt"), "user data");
    EXPECT_EQ(readFile(folder + "\\other.txt"), "user data");
    EXPECT_FALSE(exists(work + "\\made.txt"));
}
