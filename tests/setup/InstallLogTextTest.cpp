// The text of setup.log: one entry a line, whatever the entries hold.
#include <gtest/gtest.h>

#include <string>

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
    std::vector<LogSection> sections = readLogSections(earlier);
    ASSERT_GE(sections.size(), 1u);
    // COMMON is read by position: the bracketed dialog line is one of its 14 lines.
    EXPECT_EQ(sections[0].name, "COMMON");
    ASSERT_EQ(sections[0].lines.size(), 14u);
    EXPECT_EQ(sections[0].lines[1], "[Caution]");
    EXPECT_EQ(sections[1].name, "SHAREDFILES");
    EXPECT_EQ(sections.back().name, "UNCOUNTED");

    InstallLog log("C:\\Telvane", "setup.log", false);
    for (const LogSection& section : sections) {
        for (int list = InstallLog::SharedFiles; list < InstallLog::ListCount; ++list)
            if (section.name == InstallLog::listName(static_cast<InstallLog::List>(list)))
                log.takeEarlier(static_cast<InstallLog::List>(list), section.lines);
        if (section.name == "UNCOUNTED")
            log.takeEarlierUncounted(section.lines);
    }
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

} // namespace
