// Shortcut and INI records against the real shell and profile functions, and the uninstaller's
// path forms, under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../FakePlatform.h"
#include "ErrorLog.h"
#include "IniHandler.h"
#include "InstallLog.h"
#include "PathForms.h"
#include "ProgressControls.h"
#include "SetupContext.h"
#include "ShortcutHandler.h"

namespace {

// A folder under the temp path, named with the process id so runs in parallel do not share it; if
// it already exists it is reused as it is, not emptied.
std::string scratchFolder(const char* name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + name + "." + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string windowText(HWND window)
{
    // Text longer than the 256-byte buffer comes back cut.
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

class ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Setup.ini and English.dat are placed in the fake platform before the context is made
        // from it.
        platform.files["Setup.ini"] = "[GENERAL_INFO]\r\nProductName=Probe\r\n";
        platform.files["English.dat"] = "[STRINGS]\r\n";
        context = std::make_unique<SetupContext>(platform);
        folder = scratchFolder("shortcuts");
        // Dest names the scratch folder so records can use %Dest%.
        context->setVariable("Dest", folder);
        log = std::make_unique<InstallLog>(folder, "setup.log", false);
        log->setListType(InstallLog::System);
        // errors is declared after log, so it is destroyed first, while the log it points to still
        // exists.
        errors = std::make_unique<ErrorLog>(folder + "\\error.log", log.get());
    }

    FakePlatform platform;
    std::unique_ptr<SetupContext> context;
    std::string folder;
    std::unique_ptr<InstallLog> log;
    std::unique_ptr<ErrorLog> errors;
};

TEST_F(ShortcutTest, RecordsTheirFilesFoldersAndErrors)
{
    // 300 bytes make the folder path too long, so both making the folder and saving the shortcut
    // fail.
    const std::string longName(300, 'n');
    // Each case lists only what it adds; the counters carry the totals forward, so a case that
    // reuses an existing folder (Menu, Web) lists none.
    const struct {
        std::string record;
        std::vector<std::string> files;   // created and logged in APPFILES, relative to the folder
        std::vector<std::string> folders; // created and logged in APPFOLDERS, newest last
        std::vector<std::string> errors;
    } cases[] = {
        {"s,%Dest%\\Menu\\Sub\\App,%Dest%\\app.exe,-x,%Dest%\\app.exe,1,3,%Dest%",
         {"Menu\\Sub\\App.lnk"},
         {"Menu", "Menu\\Sub"},
         {}},
        {"s,%Dest%\\Menu\\Again,%Dest%\\app.exe", {"Menu\\Again.lnk"}, {}, {}},
        {"shell,%Dest%\\Plain,%Dest%\\app.exe,,,7", {"Plain.lnk"}, {}, {}},
        {"i,%Dest%\\Web\\Site,http://localhost/", {"Web\\Site.url"}, {"Web"}, {}},
        {"w,%Dest%\\Web\\Same,http://localhost/", {"Web\\Same.url"}, {}, {}},
        {"x,%Dest%\\Other\\Thing,target", {}, {"Other"}, {"Unknown link type:x"}},
        {"S,%Dest%\\Upper,target", {}, {}, {"Unknown link type:S"}},
        {"s,,target", {}, {}, {"bad format Shortcut record:link path is empty"}},
        {"", {}, {}, {"bad format Shortcut record:link path is empty"}},
        {"s," + folder + "\\" + longName + "\\App,target",
         {},
         {},
         {"can't make dir for shortcut:" + folder + "\\" + longName,
          "can't save shortcut:" + folder + "\\" + longName + "\\App.lnk"}},
    };
    ShortcutHandler handler(*context, log.get(), errors.get(), nullptr);
    std::size_t files = 1, folders = 0, messages = 0; // the log lists its own path first
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        std::string record = c.record;
        // %Dest% is replaced in the record before the handler sees it.
        context->expandVariables(record);
        handler.apply(record);
        for (const std::string& file : c.files) {
            std::string path = folder + "\\" + file;
            EXPECT_TRUE(exists(path)) << path;
            // Checks the size before indexing, so a line that was never logged fails instead of
            // reading past the end.
            ASSERT_LT(files, log->lines(InstallLog::AppFiles).size());
            EXPECT_EQ(log->lines(InstallLog::AppFiles)[files++], path);
        }
        for (const std::string& made : c.folders) {
            ASSERT_LT(folders, log->lines(InstallLog::AppFolders).size());
            EXPECT_EQ(log->lines(InstallLog::AppFolders)[folders++], folder + "\\" + made);
        }
        for (const std::string& message : c.errors) {
            ASSERT_LT(messages, errors->messages().size());
            EXPECT_EQ(errors->messages()[messages++], message);
        }
        // The totals must equal the counters exactly, so a case that logs more than it lists
        // fails.
        EXPECT_EQ(log->lines(InstallLog::AppFiles).size(), files);
        EXPECT_EQ(log->lines(InstallLog::AppFolders).size(), folders);
        EXPECT_EQ(errors->messages().size(), messages);
    }
    // Unknown types create no shortcut, although the x record had already made the folder Other.
    EXPECT_FALSE(exists(folder + "\\Other\\Thing.lnk"));
    EXPECT_FALSE(exists(folder + "\\Upper.lnk"));
    // Types i and w write the same content for the same URL.
    EXPECT_EQ(readFile(folder + "\\Web\\Site.url"), readFile(folder + "\\Web\\Same.url"));
    EXPECT_NE(readFile(folder + "\\Web\\Site.url").find("URL=http://localhost/"), std::string::npos);
}

TEST_F(ShortcutTest, StatusLineAndCom)
{
    // A static control stands in for the status line; its caption shows what the handler writes
    // while it lives and after it is gone.
    HWND status = CreateWindowA("STATIC", "before", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(status, nullptr);
    {
        ProgressControls controls(nullptr, nullptr, status);
        ShortcutHandler handler(*context, log.get(), errors.get(), &controls);
        EXPECT_EQ(windowText(status), "Create shortcuts");
        // COM is usable on this thread while the handler lives.
        IUnknown* unknown = nullptr;
        // CoCreateInstance returns S_OK only when COM has been initialized on the calling thread,
        // so success shows that the handler did this.
        const CLSID link = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
        EXPECT_EQ(
            CoCreateInstance(link, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&unknown)),
            S_OK);
        if (unknown != nullptr)
            unknown->Release();
    }
    // Once the handler and the controls go out of scope, the status text is cleared.
    EXPECT_EQ(windowText(status), "");
    DestroyWindow(status);
}

TEST(IniTest, EntriesWrittenAsRecordsSay)
{
    std::string folder = scratchFolder("ini");
    std::string file = folder + "\\product.ini";
    // Deleted first, so that every run starts without the file.
    DeleteFileA(file.c_str());
    IniHandler handler(nullptr, nullptr);
    const struct {
        std::string record;
        const char* section;
        const char* key;
        // The cases run in order and each sees the earlier writes: extra fields are ignored, a
        // missing value writes an empty one, a section with no key changes nothing, and an empty
        // file name or an empty record writes nothing.
        const char* expected; // "<none>" when the key must be absent
    } cases[] = {
        {file + ",Main,Name,First", "Main", "Name", "First"},
        {file + ",Main,Other,Kept", "Main", "Other", "Kept"},
        {file + ",Main,Name,Second,ignored", "Main", "Name", "Second"},
        {file + ",Main,Name", "Main", "Name", ""},
        {file + ",Main", "Main", "Other", "Kept"},
        {",Main,Name,Lost", "Main", "Name", ""},
        {"", "Main", "Other", "Kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        handler.apply(c.record);
        char value[64] = "";
        GetPrivateProfileStringA(c.section, c.key, "<none>", value, sizeof value, file.c_str());
        EXPECT_STREQ(value, c.expected);
    }
    char other[64] = "";
    GetPrivateProfileStringA("Main", "Other", "<none>", other, sizeof other, file.c_str());
    EXPECT_STREQ(other, "Kept");
}

// The uninstaller must know its own file and folder when started by their short names.
TEST(PathFormsTest, ShortNamesLeadToTheLongForm)
{
    // Spaces and long names make the short name differ from the long one, which the assertion
    // below requires.
    std::string folder = scratchFolder("Long Folder Name For Paths");
    std::string file = folder + "\\A Library With A Long Name.dll";
    std::ofstream(file.c_str()) << "x";
    char shortPath[MAX_PATH];
    DWORD length = GetShortPathNameA(file.c_str(), shortPath, sizeof shortPath);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, sizeof shortPath);
    // If the file system gives no distinct short name, the test stops here instead of passing
    // trivially.
    ASSERT_FALSE(samePath(shortPath, file)) << shortPath;
    EXPECT_TRUE(samePath(longPathForm(shortPath), file)) << longPathForm(shortPath);
    EXPECT_TRUE(samePath(longPathFormBySearch(shortPath), file)) << longPathFormBySearch(shortPath);
    EXPECT_TRUE(samePath(longPathFormBySearch(file), file));
    // A short-form step that does not exist, like a relative path, comes back unchanged from both
    // functions.
    const std::string missing = folder + "\\NOSUCH~1\\x.dll";
    EXPECT_EQ(longPathForm(missing), missing);
    EXPECT_EQ(longPathFormBySearch(missing), missing);
    EXPECT_EQ(longPathFormBySearch("relative\\x.dll"), "relative\\x.dll");
    EXPECT_TRUE(pathInside(file, folder));
    // pathInside needs a path strictly below the folder: neither the folder itself nor a sibling
    // whose name starts with the folder's name counts.
    EXPECT_FALSE(pathInside(folder, folder));
    EXPECT_FALSE(pathInside(folder + "x\\a", folder));
    DeleteFileA(file.c_str());
    RemoveDirectoryA(folder.c_str());
}

} // namespace
