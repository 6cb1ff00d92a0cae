// Picture: the whole file read into movable memory and handed to OleLoadPicture.
#include "Picture.h"

#include <initializer_list>

#include "Handles.h"

namespace {

using LoadPicture = HRESULT(WINAPI*)(LPSTREAM, LONG, BOOL, REFIID, LPVOID*);

// A Windows 95 without the OLE controls update has OleLoadPicture only in olepro32.dll, or not
// at all; looked up at run time so that setup still starts there, without its pictures.
LoadPicture pictureLoader()
{
    for (const char* name : {"oleaut32.dll", "olepro32.dll"}) {
        UniqueHModule module(LoadLibraryA(name));
        if (!module.valid())
            continue;
        FARPROC loader = GetProcAddress(module.get(), "OleLoadPicture");
        if (loader == nullptr)
            continue;
        // Kept loaded for the rest of the run: the function is called on every load.
        module.release();
        return reinterpret_cast<LoadPicture>(reinterpret_cast<void*>(loader));
    }
    return nullptr;
}

HRESULT lastError()
{
    DWORD code = GetLastError();
    return code == 0 ? E_FAIL : HRESULT_FROM_WIN32(code);
}

} // namespace

HRESULT Picture::load(const char* path)
{
    release();
    UniqueFile file(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.valid())
        return lastError();
    DWORD size = GetFileSize(file.get(), nullptr);
    if (size == INVALID_FILE_SIZE)
        return lastError();
    // An empty file has nothing to load; GlobalAlloc of 0 bytes would give a discarded block.
    if (size == 0)
        return E_FAIL;
    UniqueHGlobal memory(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!memory.valid())
        return E_OUTOFMEMORY;
    DWORD read = 0;
    void* data = GlobalLock(memory.get());
    BOOL ok = data != nullptr && ReadFile(file.get(), data, size, &read, nullptr);
    GlobalUnlock(memory.get());
    file.reset();
    if (!ok || read < size)
        return E_FAIL;
    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(memory.get(), TRUE, stream.put())))
        return E_OUTOFMEMORY;
    // The stream frees the block when it goes.
    memory.release();
    static const LoadPicture loader = pictureLoader();
    ComPtr<IPicture> picture;
    HRESULT result = loader != nullptr ? loader(stream.get(), 0, TRUE, IID_IPicture, picture.putVoid()) : E_NOTIMPL;
    stream.reset();
    if (result == S_OK)
        m_picture = std::move(picture);
    return result;
}

SIZE Picture::pixelSize() const
{
    SIZE size = {0, 0};
    if (!m_picture.valid())
        return size;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    m_picture->get_Width(&width);
    m_picture->get_Height(&height);
    UniqueCreatedDc dc(CreateCompatibleDC(nullptr));
    size.cx = MulDiv(width, GetDeviceCaps(dc.get(), LOGPIXELSX), 2540);
    size.cy = MulDiv(height, GetDeviceCaps(dc.get(), LOGPIXELSY), 2540);
    return size;
}

void Picture::render(HDC dc, int x, int y) const
{
    if (!m_picture.valid())
        return;
    SIZE size = pixelSize();
    if (size.cx <= 0 || size.cy <= 0)
        return;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    m_picture->get_Width(&width);
    m_picture->get_Height(&height);
    RECT bounds = {x, y, x + size.cx, y + size.cy};
    m_picture->Render(dc, x, y, size.cx, size.cy, 0, height, width, -height, &bounds);
}
