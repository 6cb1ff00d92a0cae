// Move-only owners of Windows handles: each closes its handle when it goes.
#pragma once

#include "SystemHeaders.h"

#include <utility>

template <typename Handle, typename Traits>
class UniqueHandleOf {
public:
    UniqueHandleOf() = default;
    explicit UniqueHandleOf(Handle h) : m_handle(h) {}
    ~UniqueHandleOf() { reset(); }
    UniqueHandleOf(UniqueHandleOf&& other) noexcept : m_handle(other.release()) {}
    UniqueHandleOf& operator=(UniqueHandleOf&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueHandleOf(const UniqueHandleOf&) = delete;
    UniqueHandleOf& operator=(const UniqueHandleOf&) = delete;

    Handle get() const { return m_handle; }
    bool valid() const { return m_handle != Traits::invalid(); }
    Handle release() { return std::exchange(m_handle, Traits::invalid()); }
    void reset(Handle h = Traits::invalid())
    {
        if (m_handle != Traits::invalid())
            Traits::close(m_handle);
        m_handle = h;
    }
    // For functions that return a new handle through a pointer.
    Handle* put()
    {
        reset();
        return &m_handle;
    }

private:
    Handle m_handle = Traits::invalid();
};

struct HKeyTraits {
    static HKEY invalid() { return nullptr; }
    static void close(HKEY h) { RegCloseKey(h); }
};
// Threads, events, mutexes, processes, mappings: "none" is null.
struct KernelHandleTraits {
    static HANDLE invalid() { return nullptr; }
    static void close(HANDLE h) { CloseHandle(h); }
};
// CreateFile reports failure as INVALID_HANDLE_VALUE, not as null.
struct FileHandleTraits {
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { CloseHandle(h); }
};
struct FindHandleTraits {
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { FindClose(h); }
};
struct HMenuTraits {
    static HMENU invalid() { return nullptr; }
    static void close(HMENU h) { DestroyMenu(h); }
};
struct HIconTraits {
    static HICON invalid() { return nullptr; }
    static void close(HICON h) { DestroyIcon(h); }
};
// A library loaded by LoadLibrary or LoadLibraryEx.
struct HModuleTraits {
    static HMODULE invalid() { return nullptr; }
    static void close(HMODULE h) { FreeLibrary(h); }
};
// A block of GlobalAlloc (unlocked: its owner has no lock outstanding at the end).
struct HGlobalTraits {
    static HGLOBAL invalid() { return nullptr; }
    static void close(HGLOBAL h) { GlobalFree(h); }
};
// Fonts, bitmaps, brushes, pens, regions: whatever DeleteObject deletes.
template <typename Object>
struct GdiObjectTraits {
    static Object invalid() { return nullptr; }
    static void close(Object h) { DeleteObject(h); }
};
// A DC of our own making (CreateCompatibleDC, CreateDC); a window's DC is a WindowDc (Gdi.h).
struct CreatedDcTraits {
    static HDC invalid() { return nullptr; }
    static void close(HDC h) { DeleteDC(h); }
};

using UniqueHKey = UniqueHandleOf<HKEY, HKeyTraits>;
using UniqueHandle = UniqueHandleOf<HANDLE, KernelHandleTraits>;
using UniqueFile = UniqueHandleOf<HANDLE, FileHandleTraits>;
using UniqueFind = UniqueHandleOf<HANDLE, FindHandleTraits>;
using UniqueHMenu = UniqueHandleOf<HMENU, HMenuTraits>;
using UniqueHIcon = UniqueHandleOf<HICON, HIconTraits>;
using UniqueHModule = UniqueHandleOf<HMODULE, HModuleTraits>;
using UniqueHGlobal = UniqueHandleOf<HGLOBAL, HGlobalTraits>;
using UniqueGdiObject = UniqueHandleOf<HGDIOBJ, GdiObjectTraits<HGDIOBJ>>;
using UniqueHFont = UniqueHandleOf<HFONT, GdiObjectTraits<HFONT>>;
using UniqueHBitmap = UniqueHandleOf<HBITMAP, GdiObjectTraits<HBITMAP>>;
using UniqueHBrush = UniqueHandleOf<HBRUSH, GdiObjectTraits<HBRUSH>>;
using UniqueCreatedDc = UniqueHandleOf<HDC, CreatedDcTraits>;
