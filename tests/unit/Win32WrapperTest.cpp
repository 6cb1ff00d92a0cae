// The Win32 wrapper layer against the real system: what each owner closes, and when.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "CallbackFailure.h"
#include "Com.h"
#include "Gdi.h"
#include "Handles.h"

namespace {

// Asking for the handle's flags fails on a closed handle, so a false result after an owner's scope
// shows that the owner closed it.
bool IsOpenHandle(HANDLE h)
{
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != 0;
}

// A key counts as open while querying its information succeeds; every output is null because only
// the success matters.
bool IsOpenKey(HKEY key)
{
    return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS;
}

// An unnamed, manual-reset, unsignalled event is used as a plain kernel handle to own.
HANDLE NewEvent()
{
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

TEST(UniqueHandle, ClosesAtTheEndOfItsScope)
{
    HANDLE raw = nullptr;
    {
        UniqueHandle event(NewEvent());
        // The raw value is kept so it can still be checked after the owner is gone.
        raw = event.get();
        ASSERT_TRUE(event.valid());
        EXPECT_TRUE(IsOpenHandle(raw));
    }
    EXPECT_FALSE(IsOpenHandle(raw));
}

TEST(UniqueHandle, MoveHandsOverWithoutClosing)
{
    UniqueHandle first(NewEvent());
    HANDLE raw = first.get();
    // After the move, the source is expected to be empty, so only `second` will close the handle.
    UniqueHandle second(std::move(first));
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.get(), raw);
    EXPECT_TRUE(IsOpenHandle(raw));

    UniqueHandle third(NewEvent());
    HANDLE replaced = third.get();
    third = std::move(second);
    EXPECT_FALSE(IsOpenHandle(replaced)) << "the handle a move-assignment replaces is closed";
    EXPECT_EQ(third.get(), raw);
    EXPECT_TRUE(IsOpenHandle(raw));
}

TEST(UniqueHandle, ResetPutAndRelease)
{
    UniqueHandle event(NewEvent());
    HANDLE old = event.get();
    event.reset(NewEvent());
    EXPECT_FALSE(IsOpenHandle(old));
    HANDLE current = event.get();

    // The slot for a creating call: the test expects put() to close the current handle and return
    // a slot holding null.
    HANDLE* slot = event.put();
    EXPECT_FALSE(IsOpenHandle(current)) << "put() empties the owner first";
    EXPECT_EQ(*slot, nullptr);
    *slot = NewEvent();
    HANDLE given = event.get();

    // release() gives the handle up without closing it. The following reset() on the now-empty
    // owner must leave it open, so the test closes it itself.
    EXPECT_EQ(event.release(), given);
    EXPECT_FALSE(event.valid());
    event.reset();
    EXPECT_TRUE(IsOpenHandle(given)) << "a released handle is the caller's";
    CloseHandle(given);
}

TEST(UniqueFile, ReadsInvalidHandleValueAsNone)
{
    // A path on a missing drive makes CreateFileA fail with INVALID_HANDLE_VALUE, not null. The
    // file owner must read that as empty, just as a default-built one does.
    UniqueFile missing(
        CreateFileA("Z:\\no\\such\\folder\\file.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(missing.valid());
    EXPECT_EQ(missing.get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(UniqueFile().get(), INVALID_HANDLE_VALUE);
}

TEST(UniqueFind, OwnsASearch)
{
    char folder[MAX_PATH] = "";
    ASSERT_NE(GetWindowsDirectoryA(folder, sizeof folder), 0u);
    std::string pattern = std::string(folder) + "\\*";
    WIN32_FIND_DATAA found;
    // FindFirstFileA also reports failure as INVALID_HANDLE_VALUE. A listing of the Windows folder
    // has more than one entry, so searching on through the owned handle succeeds.
    UniqueFind search(FindFirstFileA(pattern.c_str(), &found));
    ASSERT_TRUE(search.valid());
    EXPECT_TRUE(FindNextFileA(search.get(), &found));
    UniqueFind none(FindFirstFileA("Z:\\no\\such\\folder\\*", &found));
    EXPECT_FALSE(none.valid());
}

TEST(UniqueHKey, ClosesTheKey)
{
    HKEY raw = nullptr;
    {
        UniqueHKey key;
        // The owner's slot goes straight to RegOpenKeyExA, so the opened key is owned from the
        // moment it exists.
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, key.put()), ERROR_SUCCESS);
        raw = key.get();
        EXPECT_TRUE(IsOpenKey(raw));
    }
    EXPECT_FALSE(IsOpenKey(raw));
}

TEST(UniqueHModule, FreesTheLibraryItLoaded)
{
    // A library the test program does not use otherwise, so its one load is ours.
    ASSERT_EQ(GetModuleHandleA("msacm32.dll"), nullptr);
    {
        // With this being the only load, freeing it unloads the module, and GetModuleHandleA gives
        // null again.
        UniqueHModule library(LoadLibraryA("msacm32.dll"));
        ASSERT_TRUE(library.valid());
        EXPECT_EQ(GetModuleHandleA("msacm32.dll"), library.get());
    }
    EXPECT_EQ(GetModuleHandleA("msacm32.dll"), nullptr);
}

TEST(UniqueHGlobal, FreesTheBlock)
{
    HGLOBAL raw = nullptr;
    {
        // A movable block is named by a handle rather than a pointer; GlobalSize confirms that the
        // owner holds the 64-byte block.
        UniqueHGlobal block(GlobalAlloc(GMEM_MOVEABLE, 64));
        raw = block.get();
        ASSERT_TRUE(block.valid());
        EXPECT_EQ(GlobalSize(raw), 64u);
    }
    // A freed movable block's handle no longer names one: its flags read GMEM_INVALID_HANDLE.
    EXPECT_EQ(GlobalFlags(raw), static_cast<UINT>(GMEM_INVALID_HANDLE));
}

TEST(GdiObjects, AFontIsDeletedAtTheEnd)
{
    HFONT raw = nullptr;
    {
        // GetObjectType gives 0 for a deleted GDI object, which is how the end of the scope is
        // checked.
        UniqueHFont font(CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
        raw = font.get();
        ASSERT_EQ(GetObjectType(raw), static_cast<DWORD>(OBJ_FONT));
    }
    EXPECT_EQ(GetObjectType(raw), 0u);
}

TEST(GdiObjects, ASelectionIsUndoneBeforeItsObjectIsDeleted)
{
    // A new memory DC comes with a default bitmap already selected; `before` records it so that
    // its return can be checked.
    UniqueCreatedDc dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc.valid());
    HGDIOBJ before = GetCurrentObject(dc.get(), OBJ_BITMAP);
    HBITMAP raw = nullptr;
    {
        // Declared first, destroyed last: a bitmap still selected could not be deleted.
        UniqueHBitmap bitmap(CreateCompatibleBitmap(dc.get(), 4, 4));
        raw = bitmap.get();
        // The selection is expected to put the previous bitmap back when it ends. Being destroyed
        // before the bitmap's owner, it unselects the bitmap before the bitmap is deleted.
        SelectedObject selection(dc.get(), bitmap.get());
        ASSERT_TRUE(selection.selected());
        EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), raw);
    }
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), before);
    EXPECT_EQ(GetObjectType(raw), 0u) << "the bitmap was deleted once it was no longer selected";
}

TEST(GdiObjects, ASavedStateComesBack)
{
    UniqueCreatedDc dc(CreateCompatibleDC(nullptr));
    // These are the values the saved state must bring back once the scope's changes are undone.
    SetTextColor(dc.get(), RGB(1, 2, 3));
    SetBkMode(dc.get(), OPAQUE);
    {
        SavedDcState saved(dc.get());
        ASSERT_TRUE(saved.saved());
        SetTextColor(dc.get(), RGB(200, 100, 50));
        SetBkMode(dc.get(), TRANSPARENT);
    }
    EXPECT_EQ(GetTextColor(dc.get()), RGB(1, 2, 3));
    EXPECT_EQ(GetBkMode(dc.get()), OPAQUE);
}

TEST(GdiObjects, TheScreenDcIsUsableInItsScope)
{
    // A null window asks for the DC of the whole screen.
    WindowDc screen(nullptr);
    ASSERT_NE(screen.get(), nullptr);
    EXPECT_GT(GetDeviceCaps(screen.get(), LOGPIXELSX), 0);
}

// An object that counts its references as COM objects do.
class Counted : public IUnknown {
public:
    // No interface is ever handed out; only the count is observed.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Reaching zero deletes nothing, so a stack object can be watched falling to 0.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    // The count starts at 1, standing for the reference that an owner adopts when it is built.
    ULONG references = 1;
};

TEST(ComPtr, ReleasesItsOneReference)
{
    Counted a;
    Counted b;
    {
        // The count stays at 1, so building the owner adds no reference.
        ComPtr<IUnknown> pointer(&a);
        ComPtr<IUnknown> moved(std::move(pointer));
        EXPECT_FALSE(pointer.valid());
        EXPECT_EQ(a.references, 1u) << "a move takes no reference";
        // reset releases a (1 → 0) and adopts b's reference without adding one.
        moved.reset(&b);
        EXPECT_EQ(a.references, 0u);
        // put() releases b (1 → 0) and returns an empty slot. The AddRef then brings b back to 1
        // before it is stored, as a creating call would.
        IUnknown** slot = moved.put();
        EXPECT_EQ(b.references, 0u);
        EXPECT_EQ(*slot, nullptr);
        b.AddRef();
        *slot = &b;
        // release() gives the reference up without calling Release, so leaving the scope leaves b
        // at 1.
        EXPECT_EQ(moved.release(), &b);
    }
    EXPECT_EQ(b.references, 1u) << "a released reference is the caller's";
}

// An allocator that records what it is given back.
class RecordingAllocator : public IMalloc {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The fixed counts are harmless because the object lives on the test's stack.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    void* STDMETHODCALLTYPE Alloc(SIZE_T) override { return nullptr; }
    void* STDMETHODCALLTYPE Realloc(void*, SIZE_T) override { return nullptr; }
    // Each block given back is recorded so that the test can count the frees.
    void STDMETHODCALLTYPE Free(void* block) override { freed.push_back(block); }
    SIZE_T STDMETHODCALLTYPE GetSize(void*) override { return 0; }
    int STDMETHODCALLTYPE DidAlloc(void*) override { return -1; }
    void STDMETHODCALLTYPE HeapMinimize() override {}
    std::vector<void*> freed;
};

TEST(MallocBlock, GivesItsBlockBackToItsAllocatorOnce)
{
    RecordingAllocator allocator;
    int block = 0;
    {
        MallocBlock<int> owned(&allocator, &block);
        EXPECT_EQ(owned.get(), &block);
        EXPECT_TRUE(allocator.freed.empty());
        // Neither of these owners may call Free: one has no block and the other has no allocator.
        MallocBlock<int> none(&allocator, nullptr);
        MallocBlock<int> noAllocator(nullptr, &block);
    }
    ASSERT_EQ(allocator.freed.size(), 1u) << "an empty block and a block without allocator free nothing";
    EXPECT_EQ(allocator.freed[0], &block);
}

TEST(ComInitialization, BalancesEverySuccessfulCall)
{
    {
        // The first CoInitialize on this thread gives S_OK. The nested one gives S_FALSE, which
        // still needs its own CoUninitialize.
        ComInitialization outer;
        ASSERT_EQ(outer.result(), S_OK);
        ComInitialization inner;
        EXPECT_EQ(inner.result(), S_FALSE);
    }
    // Both calls were undone, so the thread starts afresh.
    HRESULT again = CoInitialize(nullptr);
    // Had either owner skipped its CoUninitialize, COM would still be initialized here and the
    // call would give S_FALSE.
    EXPECT_EQ(again, S_OK);
    if (SUCCEEDED(again))
        CoUninitialize();
}

void KeepFailure(const char* text)
{
    // The throw and catch make keepFailure run inside a handler, where there is a current
    // exception to keep.
    try {
        throw std::runtime_error(text);
    } catch (...) {
        callback::keepFailure();
    }
}

// The text of the failure rethrowFailure throws; empty when it throws none.
std::string RethrownText()
{
    try {
        // When nothing is kept, this returns normally and the helper gives "".
        callback::rethrowFailure();
    } catch (const std::runtime_error& failure) {
        return failure.what();
    }
    return std::string();
}

TEST(CallbackFailure, CarriesTheFirstFailureOnce)
{
    EXPECT_FALSE(callback::failed());
    EXPECT_EQ(RethrownText(), "") << "nothing kept: nothing thrown";
    // Two failures are kept; the test expects only the first to be rethrown, and the slot to be
    // cleared afterwards.
    KeepFailure("first");
    KeepFailure("second");
    ASSERT_TRUE(callback::failed());
    EXPECT_EQ(RethrownText(), "first");
    EXPECT_FALSE(callback::failed());
}

DWORD WINAPI KeepAFailure(void*)
{
    KeepFailure("on another thread");
    return 0;
}

// A callback on a thread of the system's (the host's dial report) keeps its failure for the
// GUI thread's loop to throw on.
TEST(CallbackFailure, AFailureKeptOnAnotherThreadIsThrownOnHere)
{
    // The thread keeps a failure and ends. Waiting up to 10 seconds for it makes sure the failure
    // is kept before it is checked here.
    UniqueHandle thread(CreateThread(nullptr, 0, &KeepAFailure, nullptr, 0, nullptr));
    ASSERT_TRUE(thread.valid());
    ASSERT_EQ(WaitForSingleObject(thread.get(), 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(callback::failed());
    EXPECT_EQ(RethrownText(), "on another thread");
    EXPECT_FALSE(callback::failed());
}

} // namespace
