// The text of setup.log: one entry a line, whatever the entries hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstallLog.h"

namespace {

// An entry with a line break in it would put lines of its own making into setup.log, here a
// REGENTRY line the uninstaller would delete; found by fuzzing the log.
TEST(InstallLogText, EntryWithLineBreakIsNotKept)
{
    InstallLog log("C:\\Telvane", "setup.log", false);
    log.addEntry(InstallLog::File, "C:\\Telvane\\a.txt\r\n[REGENTRY]\r\nHKLM\\SOFTWARE", InstallLog::Application);
    log.addEntry(InstallLog::RegistryKey, "HKCU\\Software\\Velmora\nHKLM\\SOFTWARE", InstallLog::Application);
    log.addEntry(InstallLog::File, "C:\\Telvane\\b.txt", InstallLog::Application);
    EXPECT_EQ(log.text(), "[COMMON]\r\n"
                          "[SHAREDFILES]\r\n"
                          "[STDFILES]\r\n"
                          "[APPFILES]\r\n"
                          "C:\\Telvane\\b.txt\r\n"
                          "C:\\Telvane\\setup.log\r\n"
                          "[APPFOLDERS]\r\n"
                          "[APPDIR]\r\n"
                          "[REGENTRY]\r\n"
                          "[REGDLLS]\r\n"
                          "[RUNAPPS]\r\n");
}

// The uninstaller finds its dialog texts by line number, so a common line keeps its place.
TEST(InstallLogText, CommonLineKeepsItsPlaceWithoutTheBreak)
{
    InstallLog log("C:\\Telvane", "setup.log", false);
    log.addCommon("Telvane");
    log.addCommon("Remove\r\nall");
    log.addCommon("Yes");
    EXPECT_EQ(log.lines(InstallLog::Common), (std::vector<std::string>{"Telvane", "Remove  all", "Yes"}));
}

// A reinstallation into the same folder keeps what the earlier run listed: the earlier lines
// come first, as the oldest, and a line this run adds again is not written twice.
TEST(InstallLogText, EarlierLogOfAReinstallationIsKeptWithoutDuplicates)
{
    std::string earlier = "[COMMON]\r\n"
                          "Application_Name=Telvane\r\n"
                          "[Caution]\r\n"
                          "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
                          "[SHAREDFILES]\r\n"
                          "C:\\Common\\b.dll\r\n"
                          "C:\\Common\\a.dll\r\n"
                          "[STDFILES]\r\n"
                          "[APPFILES]\r\n"
                          "C:\\Telvane\\old.txt\r\n"
                          "C:\\Telvane\\setup.log\r\n"
                          "[APPFOLDERS]\r\n"
                          "[APPDIR]\r\n"
                          "C:\\Telvane\r\n"
                          "[REGENTRY]\r\n"
                          "HKLM,Software\\Telvane\r\n"
                          "[REGDLLS]\r\n"
                          "[RUNAPPS]\r\n"
                          "BeforeUninstall=old.exe\r\n"
                          "[UNCOUNTED]\r\n"
                          "C:\\Common\\b.dll\r\n";
    // COMMON is read by position: the bracketed dialog line is one of its 14 lines.
    InstallLog log("C:\\Telvane", "setup.log", false);
    ASSERT_TRUE(log.takeEarlierLog(earlier, "Telvane"));
    EXPECT_TRUE(log.listedEarlier(InstallLog::SharedFiles, "c:\\common\\A.DLL"));
    EXPECT_TRUE(log.listedEarlierUncounted("C:\\Common\\b.dll"));
    EXPECT_FALSE(log.listedEarlierUncounted("C:\\Common\\a.dll"));
    log.addEntry(InstallLog::File, "C:\\TELVANE\\OLD.TXT", InstallLog::Application);
    log.addEntry(InstallLog::File, "C:\\Telvane\\new.txt", InstallLog::Application);
    log.addEntry(InstallLog::RegistryKey, "HKLM,Software\\Telvane", InstallLog::Application);
    log.addEntry(InstallLog::RunBeforeRemoval, "BeforeUninstall=new.exe", InstallLog::Application);
    // b.dll is counted by this run: its mark goes.
    log.removeUncounted("C:\\Common\\b.dll");
    EXPECT_EQ(log.text(), "[COMMON]\r\n"
                          "[SHAREDFILES]\r\n"
                          "C:\\Common\\b.dll\r\n"
                          "C:\\Common\\a.dll\r\n"
                          "[STDFILES]\r\n"
                          "[APPFILES]\r\n"
                          "C:\\Telvane\\new.txt\r\n"
                          "C:\\Telvane\\old.txt\r\n"
                          "C:\\Telvane\\setup.log\r\n"
                          "[APPFOLDERS]\r\n"
                          "[APPDIR]\r\n"
                          "C:\\Telvane\r\n"
                          "[REGENTRY]\r\n"
                          "HKLM,Software\\Telvane\r\n"
                          "[REGDLLS]\r\n"
                          "[RUNAPPS]\r\n"
                          "BeforeUninstall=new.exe\r\n");
    log.addUncounted("C:\\Common\\c.dll");
    EXPECT_NE(log.text().find("[RUNAPPS]\r\nBeforeUninstall=new.exe\r\n[UNCOUNTED]\r\nC:\\Common\\c.dll\r\n"),
              std::string::npos);
}

// Only a whole log of this product is merged; anything else leaves the new log as it was.
TEST(InstallLogText, EarlierLogIsTakenOnlyWhenWholeAndOfThisProduct)
{
    const std::string dialog = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
    const std::string lists = "[SHAREDFILES]\r\n"
                              "[STDFILES]\r\n"
                              "[APPFILES]\r\n"
                              "C:\\Telvane\\old.txt\r\n"
                              "[APPFOLDERS]\r\n"
                              "[APPDIR]\r\n"
                              "[REGENTRY]\r\n"
                              "[REGDLLS]\r\n"
                              "[RUNAPPS]\r\n";
    const std::string whole = "[COMMON]\r\nApplication_Name=Telvane\r\n" + dialog + lists;
    struct Case {
        const char* what;
        std::string text;
        const char* product;
        bool taken;
    };
    const Case cases[] = {
        {"a whole log of this product", whole, "Telvane", true},
        {"lines ended by LF alone but the last", "[COMMON]\nApplication_Name=Telvane\n" + dialog + lists, "Telvane",
         true},
        {"another product's log", whole, "Velmora", false},
        {"a product whose name only begins the same", whole, "Telvan", false},
        {"no product name line", "[COMMON]\r\nName=Telvane\r\n" + dialog + lists, "Telvane", false},
        {"the last line cut short", whole.substr(0, whole.size() - 2), "Telvane", false},
        {"the last line ended by LF alone", whole.substr(0, whole.size() - 2) + "\n", "Telvane", false},
        {"a list missing", whole.substr(0, whole.find("[RUNAPPS]")), "Telvane", false},
        {"the lists out of order",
         "[COMMON]\r\nApplication_Name=Telvane\r\n" + dialog +
             "[STDFILES]\r\n[SHAREDFILES]\r\n[APPFILES]\r\nC:\\Telvane\\old.txt\r\n[APPFOLDERS]\r\n"
             "[APPDIR]\r\n[REGENTRY]\r\n[REGDLLS]\r\n[RUNAPPS]\r\n",
         "Telvane", false},
        {"an empty file", "", "Telvane", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallLog log("C:\\Telvane", "setup.log", false);
        EXPECT_EQ(log.takeEarlierLog(c.text, c.product), c.taken);
        EXPECT_EQ(log.listedEarlier(InstallLog::AppFiles, "C:\\Telvane\\old.txt"), c.taken);
        EXPECT_EQ(log.lines(InstallLog::AppFiles).size(), c.taken ? 2u : 1u);
    }
}

} // namespace
