// Tools.dll through its exports, with the machine's real resolver. Only loopback addresses
// are looked up (the hosts file answers them), so no name server is ever asked.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "Tools.h"
extern "C" {
#include "importentry.h"
}

namespace {

// The name the system's own resolver gives 127.0.0.1, whichever name the hosts file lists
// first for it; the same lookup that Tools.dll makes, without the address text in front.
std::string LoopbackName()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0)
        return std::string();
    const unsigned char loopback[4] = {127, 0, 0, 1};
    hostent* entry = gethostbyaddr(reinterpret_cast<const char*>(loopback), 4, AF_INET);
    std::string name = entry != nullptr && entry->h_name != nullptr ? entry->h_name : "";
    WSACleanup();
    return name;
}

// Whether the name leads back to 127.0.0.1.
bool NamesLoopback(const std::string& name)
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0)
        return false;
    bool found = false;
    hostent* entry = gethostbyname(name.c_str());
    for (int i = 0; entry != nullptr && entry->h_addr_list[i] != nullptr; ++i) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(entry->h_addr_list[i]);
        found = found || (bytes[0] == 127 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 1);
    }
    WSACleanup();
    return found;
}

TEST(Tools, TheLoopbackAddressHasANameThatLeadsBack)
{
    std::string name = LoopbackName();
    ASSERT_FALSE(name.empty()) << "the resolver has no name for 127.0.0.1; the lookups below need one";
    EXPECT_NE(name, "127.0.0.1");
    EXPECT_TRUE(NamesLoopback(name)) << name;
}

struct LookupCase {
    const char* address;
    const char* why;
};

class ResolveHostName : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ResolveHostName, NamesTheAddressAfterTheLowEightBitRule)
{
    const std::string expected = LoopbackName();
    CString address(GetParam().address);
    EXPECT_EQ(std::string(CTools::ResolveHostName(address)), expected) << GetParam().why;
    EXPECT_STREQ(address, GetParam().address) << "the caller's text must stay as it was";
    EXPECT_EQ(std::string(CTools::ResolveHostName(GetParam().address)), expected) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(Loopback, ResolveHostName,
                         ::testing::Values(LookupCase{"127.0.0.1", "plain dotted address"},
                                           LookupCase{"127.0.0.257", "257 contributes 1"},
                                           LookupCase{"-129.0.0.1", "-129 contributes 127"},
                                           LookupCase{"383.256.512.1", "383 is 127, 256 and 512 are 0"},
                                           LookupCase{"  127.0.0.1 and more", "leading blanks, trailing text"}));

void* __cdecl FailingMalloc(size_t)
{
    errno = ENOMEM;
    return nullptr;
}

// Tools.dll's own allocations fail while it lives, as when memory has run out; this program's
// keep working. The library's import entry of malloc is replaced, so operator new in its copy
// of the runtime throws std::bad_alloc there.
class LibraryOutOfMemory {
public:
    LibraryOutOfMemory()
        : m_original(replaceImport(GetModuleHandleA("Tools.dll"), "msvcrt.dll", "malloc",
                                   reinterpret_cast<void*>(&FailingMalloc)))
    {
    }
    ~LibraryOutOfMemory()
    {
        if (m_original != nullptr)
            replaceImport(GetModuleHandleA("Tools.dll"), "msvcrt.dll", "malloc", m_original);
    }
    LibraryOutOfMemory(const LibraryOutOfMemory&) = delete;
    LibraryOutOfMemory& operator=(const LibraryOutOfMemory&) = delete;

    bool active() const { return m_original != nullptr; }

private:
    void* m_original;
};

// The address text is too long to be kept without a block of its own, so the library's copy of
// it needs an allocation. A failure inside the library must not reach the caller: the runtime
// the library carries cannot throw into this program's frames, which would end it.
TEST(Tools, AFailedAllocationInsideTheLibraryIsAFailedLookup)
{
    const char* address = "127.0.0.1 followed by a text longer than a short string holds";
    CString byText;
    {
        LibraryOutOfMemory failing;
        ASSERT_TRUE(failing.active()) << "Tools.dll imports no malloc to make fail";
        byText = CTools::ResolveHostName(address);
    }
    // No name could be made, nor the copy of the text a failed lookup gives.
    EXPECT_EQ(std::string(byText), "");
    // Memory back, the library works as before.
    EXPECT_EQ(std::string(CTools::ResolveHostName(address)), LoopbackName());
}

// The names in the loaded library's own export directory.
std::vector<std::string> ExportedNames(HMODULE module)
{
    auto* base = reinterpret_cast<const BYTE*>(module);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::vector<std::string> names;
    if (entry.VirtualAddress == 0)
        return names;
    auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    auto* nameOffsets = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
    for (DWORD i = 0; i < directory->NumberOfNames; ++i)
        names.push_back(reinterpret_cast<const char*>(base + nameOffsets[i]));
    std::sort(names.begin(), names.end());
    return names;
}

FARPROC Export(const char* name)
{
    return GetProcAddress(GetModuleHandleA("Tools.dll"), name);
}

TEST(Tools, ExportsTheClassWithItsTwoLookupsAndNothingElse)
{
    HMODULE tools = GetModuleHandleA("Tools.dll");
    ASSERT_NE(tools, nullptr);
    const std::vector<std::string> expected = {
        "_ZN6CTools15ResolveHostNameEPKc",       // ResolveHostName(const char*)
        "_ZN6CTools15ResolveHostNameER7CString", // ResolveHostName(CString&)
        "_ZN6CToolsC1Ev",
        "_ZN6CToolsC2Ev", // the constructor
        "_ZN6CToolsD0Ev",
        "_ZN6CToolsD1Ev",
        "_ZN6CToolsD2Ev", // the virtual destructor
        "_ZTI6CTools",    // the class's type, which the table of virtual functions names
        "_ZTV6CTools",    // the table of virtual functions
    };
    EXPECT_EQ(ExportedNames(tools), expected);
    // What this program calls is what the library exports under those names.
    CString (*byReference)(CString&) = &CTools::ResolveHostName;
    CString (*byText)(const char*) = &CTools::ResolveHostName;
    EXPECT_EQ(reinterpret_cast<void*>(byReference),
              reinterpret_cast<void*>(Export("_ZN6CTools15ResolveHostNameER7CString")));
    EXPECT_EQ(reinterpret_cast<void*>(byText), reinterpret_cast<void*>(Export("_ZN6CTools15ResolveHostNameEPKc")));
}

TEST(Tools, ObjectsCanBeMadeAndDestroyedThroughTheExportedClass)
{
    CTools* tools = new CTools;
    // The object's table is the library's exported one: the address point lies after the offset
    // to the top and the type, and its first two entries are the destructors.
    auto* table = *reinterpret_cast<void* const* const*>(tools);
    auto* exported = reinterpret_cast<void* const*>(reinterpret_cast<void*>(Export("_ZTV6CTools")));
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(table, exported + 2);
    EXPECT_EQ(exported[1], reinterpret_cast<void*>(Export("_ZTI6CTools")));
    EXPECT_EQ(table[0], reinterpret_cast<void*>(Export("_ZN6CToolsD1Ev")));
    EXPECT_EQ(table[1], reinterpret_cast<void*>(Export("_ZN6CToolsD0Ev")));
    delete tools; // through table[1], the library's deleting destructor
}

} // namespace
