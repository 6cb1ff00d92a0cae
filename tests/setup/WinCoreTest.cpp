// The Windows side of the setup core under Wine: files, registry, versions, folders, controls.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ControlHelpers.h"
#include "FileVersionInfo.h"
#include "RegistryHelper.h"
#include "SetupApp.h"
#include "SetupContext.h"
#include "SetupExceptions.h"
#include "SetupScript.h"
#include "TextFile.h"
#include "WindowsPlatform.h"

namespace {

// GetTempPathA returns the folder with a trailing backslash, so the name is appended without a
// separator. CreateDirectoryA fails quietly once the folder exists, so each call in one process
// returns the same folder.
std::string scratchFolder()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "setup_core_tests." + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// Binary mode keeps "\r\n" exactly as given, and writing the std::string uses its full length, so
// embedded zero bytes reach the file.
void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// Each test gets a key under HKEY_CURRENT_USER that is unique to the process. RegistryHelper
// reaches it with root number 2, as every passing read below shows.
class RegistryTest : public ::testing::Test {
protected:
    std::string keyPath = "Software\\TelvaneSetupTest\\" + std::to_string(GetCurrentProcessId());
    HKEY key = nullptr;

    void SetUp() override
    {
        // ASSERT in SetUp ends the test before any value is written if the key cannot be made.
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The handle is closed before the delete. RegDeleteKeyA removes only a key without
        // subkeys, and the tests add values only.
        RegCloseKey(key);
        RegDeleteKeyA(HKEY_CURRENT_USER, keyPath.c_str());
    }
    // size counts bytes, including a string's terminating zero. For example, "C:\\Programs" is 11
    // characters plus the zero, so 12.
    void setValue(const char* name, DWORD type, const void* data, DWORD size)
    {
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    }
};

// Both string types come back unchanged, with no expansion. A DWORD comes back as signed decimal,
// so 0xFFFFFFFF gives "-1". A multi-string or binary value returns false but still writes an
// explanatory text.
TEST_F(RegistryTest, ValueTypesAsText)
{
    setValue("Text", REG_SZ, "C:\\Programs", 12);
    // "%SystemRoot%\\x" is 14 characters plus the zero, so 15 bytes.
    setValue("Expand", REG_EXPAND_SZ, "%SystemRoot%\\x", 15);
    DWORD one = 1, minus = 0xFFFFFFFF;
    setValue("One", REG_DWORD, &one, 4);
    setValue("Minus", REG_DWORD, &minus, 4);
    // The literal holds 5 bytes: a, 0, b, 0 and the implicit zero, so the list ends with a double
    // zero.
    setValue("Multi", REG_MULTI_SZ, "a\0b\0", 5);
    setValue("Binary", REG_BINARY, "\x01\x02", 2);
    const struct {
        const char* value;
        bool result;
        const char* text;
    } cases[] = {
        {"Text", true, "C:\\Programs"}, {"Expand", true, "%SystemRoot%\\x"},         {"One", true, "1"},
        {"Minus", true, "-1"},          {"Multi", false, "Can't convert to string"}, {"Binary", false, "Binary data"},
    };
    for (const auto& c : cases) {
        std::string text;
        // The text after the last backslash is the value name, and everything before it is the
        // subkey.
        EXPECT_EQ(RegistryHelper::getString(2, keyPath + "\\" + c.value, text), c.result) << c.value;
        EXPECT_EQ(text, c.text) << c.value;
    }
    std::string text = "kept";
    // Here the key exists but the value does not. On the next line the key name itself does not
    // exist. Both reads return false and leave text as it was.
    EXPECT_FALSE(RegistryHelper::getString(2, keyPath + "\\Missing", text));
    EXPECT_FALSE(RegistryHelper::getString(2, keyPath + "Missing\\Text", text));
    EXPECT_EQ(text, "kept");
}

TEST_F(RegistryTest, RootsAndPathLimits)
{
    setValue("Text", REG_SZ, "x", 2);
    std::string text;
    // Only certain root numbers are accepted. Each of these is rejected even though the path would
    // be valid under root 2.
    for (int root : {0, 4, -1, 100})
        EXPECT_FALSE(RegistryHelper::getString(root, keyPath + "\\Text", text)) << root;
    EXPECT_TRUE(RegistryHelper::getString(2, keyPath + "\\Text", text));
    // A value of 260 characters or more does not fit the query buffer: the read fails.
    std::string big(300, 'b');
    // 300 characters plus the zero make 301 bytes, which is past the limit, so the read returns
    // false instead of truncating.
    setValue("Big", REG_SZ, big.c_str(), static_cast<DWORD>(big.size() + 1));
    EXPECT_FALSE(RegistryHelper::getString(2, keyPath + "\\Big", text));
    // 258 characters plus the zero make 259 bytes, one below the full buffer.
    std::string fits(258, 'f');
    setValue("Fits", REG_SZ, fits.c_str(), static_cast<DWORD>(fits.size() + 1));
    EXPECT_TRUE(RegistryHelper::getString(2, keyPath + "\\Fits", text));
    EXPECT_EQ(text, fits);
    // 259 characters and the terminating zero fill the buffer exactly.
    std::string full(259, 'z');
    setValue("Full", REG_SZ, full.c_str(), static_cast<DWORD>(full.size() + 1));
    EXPECT_TRUE(RegistryHelper::getString(2, keyPath + "\\Full", text));
    EXPECT_EQ(text, full);
    // A 400-character subkey name is longer than a registry key name can be, so the open fails and
    // the read returns false.
    std::string longPath = keyPath + "\\" + std::string(400, 'k') + "\\Text";
    EXPECT_FALSE(RegistryHelper::getString(2, longPath, text));
    // No backslash: a value of the root key itself (none of that name exists).
    EXPECT_FALSE(RegistryHelper::getString(2, "TelvaneSetupTestNoSuchValue", text));
}

TEST(RegistryRead, ProgramFilesOfThePrefix)
{
    std::string text;
    ASSERT_TRUE(
        RegistryHelper::getMachineSoftwareString("Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", text));
    // substr(1) skips the drive letter, so the check holds whatever drive the program folder is
    // on.
    EXPECT_EQ(text.substr(1), ":\\Program Files");
}

TEST(FileVersion, OfADllAProgramAndAText)
{
    // Tools.dll sits beside the test program and carries a version resource.
    std::string dll = std::string(moduleFolder()) + "\\Tools.dll";
    FileVersionInfo tools(dll);
    ASSERT_TRUE(tools.valid());
    // 0xFEEF04BD is the signature that every VS_FIXEDFILEINFO block starts with.
    EXPECT_EQ(tools.fixedInfo()[0], 0xFEEF04BDu);
    // The two DWORDs hold the version in 16-bit halves: 0x00010000 and 0x00000001 read as 1.0.0.1.
    EXPECT_EQ(tools.fileVersionHigh(), 0x00010000u);
    EXPECT_EQ(tools.fileVersionLow(), 0x00000001u);
    // 0x409 with code page 1200 is the usual US English, Unicode translation entry of a version
    // resource.
    EXPECT_EQ(tools.languageId(), 0x409);
    EXPECT_EQ(tools.codePage(), 1200);

    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The test program has no version resource. It reports invalid, and the language and code page
    // fall back to 0 and 1252.
    FileVersionInfo program(self);
    EXPECT_FALSE(program.valid());
    EXPECT_EQ(program.codePage(), 1252);
    EXPECT_EQ(program.languageId(), 0);

    std::string text = scratchFolder() + "\\plain.txt";
    writeFile(text, "not a module\r\n");
    FileVersionInfo plain(text);
    EXPECT_FALSE(plain.valid());
    // Even for a file without a version resource, fixedInfo() can be read and holds zeros.
    EXPECT_EQ(plain.fixedInfo()[2], 0u);
    FileVersionInfo missing(scratchFolder() + "\\missing.dll");
    EXPECT_FALSE(missing.valid());
}

TEST(ScriptFile, ReadsBytesAndReportsTheBareName)
{
    std::string folder = scratchFolder();
    // The length 23 is passed so that the embedded zero is written: 5 bytes for "[A]\r\n", 7 for
    // the k line, 5 for the lf line and 6 for "last=y".
    writeFile(folder + "\\a.ini", std::string("[A]\r\nk=v\0w\r\nlf=x\nlast=y", 23));
    SetupScript script(folder, "a.ini");
    // The value keeps its zero byte, so the script holds raw bytes and not C strings.
    EXPECT_EQ(script.getString("A", "k", ""), std::string("v\0w", 3));
    // "last=y" has no line end after it, and this lookup returns the default "d".
    EXPECT_EQ(script.getString("A", "last", "d"), "d");
    // A folder given with a trailing backslash yields the same file, so the path join does not
    // depend on that separator.
    SetupScript trailing(folder + "\\", "a.ini");
    EXPECT_EQ(trailing.text(), script.text());
    writeFile(folder + "\\empty.ini", "");
    EXPECT_EQ(SetupScript(folder, "empty.ini").lineCount("A"), 0u);
    // A missing script throws FileException carrying the bare name, not the joined path.
    try {
        SetupScript none(folder, "Missing.ini");
        FAIL() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.fileName, "Missing.ini");
        EXPECT_EQ(e.kind, FileCannotOpen);
    }
    // About 100000 lines of roughly 30 bytes each, near 3 MB, check that the line count of a
    // section is not capped.
    std::string huge = "[A]\r\n";
    for (int i = 0; i < 100000; ++i)
        huge += "line" + std::to_string(i) + "=" + std::string(20, 'x') + "\r\n";
    writeFile(folder + "\\huge.ini", huge);
    EXPECT_EQ(SetupScript(folder, "huge.ini").lineCount("A"), 100000u);
}

TEST(TextFileOpen, ComposesThePathAndReportsIt)
{
    std::string folder = scratchFolder();
    writeFile(folder + "\\license.txt", "terms");
    // Unlike SetupScript, a failed open here reports the full joined path, as the catch below
    // checks.
    TextFile file(folder, "license.txt", "rb");
    char buffer[8] = {};
    // "terms" is 5 bytes, so fread returns 5 even though the buffer holds 8.
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file.stream()), 5u);
    file.close();
    // close() leaves stream() null, so a second close or read can be detected.
    EXPECT_EQ(file.stream(), nullptr);
    try {
        TextFile none(folder + "\\", "gone.txt", "rb");
        FAIL() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.fileName, folder + "\\gone.txt");
        EXPECT_EQ(e.kind, FileCannotOpen);
    }
}

// WinException reads the last error when it is built. Clearing it afterwards does not change
// e.code.
TEST(WinExceptionCode, TakenAtConstruction)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    WinException e("Some failure");
    SetLastError(0);
    EXPECT_EQ(e.code, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_STREQ(e.text, "Some failure");
}

TEST(Frame, NamesAndFolder)
{
    EXPECT_STREQ(mainWindowClassName(), "OrvikSetup");
    EXPECT_STREQ(splashWindowClassName(), "OrvikSetupSplash");
    EXPECT_STREQ(engineVersion(), "1.4.7");
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string expected = self;
    // moduleFolder() is the program path cut at its last backslash, so it carries no trailing
    // separator.
    expected = expected.substr(0, expected.rfind('\\'));
    EXPECT_EQ(moduleFolder(), expected);
    EXPECT_NE(expected.back(), '\\');
}

TEST(Platform, FoldersOfTheRunningWindows)
{
    WindowsPlatform& platform = windowsPlatform();
    std::string temp = platform.tempDirectory();
    ASSERT_FALSE(temp.empty());
    // tempDirectory keeps the trailing backslash of GetTempPath, unlike moduleFolder.
    EXPECT_EQ(temp.back(), '\\');
    EXPECT_FALSE(platform.windowsDirectory().empty());
    // The system folder lies inside the Windows folder, so its path starts with the Windows path.
    EXPECT_EQ(platform.systemDirectory().find(platform.windowsDirectory()), 0u);
    for (ShellFolder folder : {ShellFolder::Desktop, ShellFolder::StartUp, ShellFolder::StartMenu,
                               ShellFolder::Programs, ShellFolder::CommonDesktop, ShellFolder::CommonPrograms}) {
        std::string path = platform.shellFolder(folder);
        EXPECT_FALSE(path.empty());
        // Each shell folder must exist on disk, not just resolve to a name.
        EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
    }
    EXPECT_NE(platform.shellFolder(ShellFolder::Desktop), platform.shellFolder(ShellFolder::CommonDesktop));
    // Programs is exactly the start menu path plus "\\Programs".
    EXPECT_EQ(platform.shellFolder(ShellFolder::StartMenu) + "\\Programs", platform.shellFolder(ShellFolder::Programs));
}

TEST(Controls, TextBufferAndListHelpers)
{
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    std::string longText(700, 'e');
    // 700 characters go into the control, and textLength reports all of them.
    controls::setText(edit, longText.c_str());
    EXPECT_EQ(controls::textLength(edit), 700);
    // readText returns at most 511 characters, so the other 189 are cut off.
    EXPECT_EQ(std::string(controls::readText(edit)), std::string(511, 'e'));
    controls::setText(edit, "short");
    // first points into the helper's own buffer. The next readText overwrites the same memory, so
    // first then reads "other".
    const char* first = controls::readText(edit);
    EXPECT_STREQ(first, "short");
    controls::setText(edit, "other");
    EXPECT_EQ(controls::readText(edit), first); // one buffer, overwritten
    EXPECT_STREQ(first, "other");
    DestroyWindow(edit);

    HWND list = CreateWindowExA(0, "LISTBOX", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    // A new list box has no selection, so LB_GETCURSEL returns LB_ERR.
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    controls::addListItem(list, "English");
    controls::addListItem(list, "German");
    // The lower-case prefix "germ" selects "German" at index 1, so this match ignores case and
    // needs only a prefix.
    controls::selectListItem(list, "germ");
    LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    ASSERT_EQ(selected, 1);
    ASSERT_EQ(SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0), 6);
    // 7 bytes hold the 6 characters of "German" and its terminating zero.
    char text[7] = {};
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "German");
    DestroyWindow(list);

    HWND box =
        CreateWindowExA(0, "BUTTON", "x", WS_POPUP | BS_AUTOCHECKBOX, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    // An auto check box starts unticked.
    EXPECT_FALSE(controls::isTicked(box));
    controls::tick(box);
    EXPECT_TRUE(controls::isTicked(box));
    controls::untick(box);
    EXPECT_FALSE(controls::isTicked(box));
    DestroyWindow(box);
}

TEST(FontSetting, IntoALogFont)
{
    std::string folder = scratchFolder();
    // The heading font line holds face, height, weight, italic, a fifth field of 0 that is not
    // checked here, and strikeout. The footer's face name of 40 characters is longer than
    // LOGFONT's 32-byte lfFaceName.
    writeFile(folder + "\\Setup.ini",
              "[DIALOGS]\r\nSetupWindow=Y\r\n[SETUP_WINDOW]\r\nHeadingFont=Verdana,-20,700,1,0,1\r\n"
              "FooterFont=" +
                  std::string(40, 'F') + ",14,\r\n");
    writeFile(folder + "\\English.dat", "[STRINGS]\r\n");
    writeFile(folder + "\\setup.zip", "");
    // The derived platform points the program folder and file existence checks at the scratch
    // folder, so the context reads the Setup.ini written above.
    struct FolderPlatform : WindowsPlatform {
        std::string folder;
        std::string programFolder() override { return folder; }
        bool fileExists(const std::string& name) override { return WindowsPlatform::fileExists(folder + "\\" + name); }
    } platform;
    platform.folder = folder;
    SetupContext context(platform);
    // font is left uninitialised. Each fontSetting call below fills every field that is checked.
    LOGFONTA font;
    // The setting name "SWHeadingFont" reaches HeadingFont in [SETUP_WINDOW], as the Verdana
    // result shows.
    context.fontSetting("SWHeadingFont", font);
    EXPECT_STREQ(font.lfFaceName, "Verdana");
    EXPECT_EQ(font.lfHeight, -20);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfStrikeOut, 1);
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(font.lfQuality, PROOF_QUALITY);
    context.fontSetting("SWFooterFont", font);
    // The face too long for lfFaceName falls back to "Arial", while the height of 14 is still
    // taken.
    EXPECT_STREQ(font.lfFaceName, "Arial");
    EXPECT_EQ(font.lfHeight, 14);
    // A setting that appears nowhere gives the defaults: Arial, height -12, weight 400.
    context.fontSetting("NeverSet", font);
    EXPECT_STREQ(font.lfFaceName, "Arial");
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWeight, 400);
}

} // namespace
