// Common-control wrappers.
#include "Controls.h"

#include "App.h"

// A list that was never created, or whose creation failed, holds null, so only a real image list
// is destroyed here.
CImageList::~CImageList()
{
    if (m_list != nullptr)
        ImageList_Destroy(m_list);
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    m_list = ImageList_Create(cx, cy, flags, initial, grow);
    return m_list != nullptr;
}

int CImageList::Add(HICON icon)
{
    // Returns the index the icon got in the list, or -1 if it could not be added.
    return ImageList_AddIcon(m_list, icon);
}

void CListCtrl::SetSmallImageList(const CImageList& images)
{
    ListView_SetImageList(m_hWnd, images.get(), LVSIL_SMALL);
}

int CListCtrl::InsertColumn(int index, const char* title, int format, int width)
{
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<char*>(title);
    // The column goes in at index and the call returns its actual index, or -1 on failure.
    return static_cast<int>(SendMessageA(m_hWnd, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column)));
}

int CListCtrl::InsertItem(int index, const char* text, int image)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<char*>(text);
    item.iImage = image;
    // The position travels in iItem rather than wParam, and the returned index, or -1, is where
    // the item really landed.
    return static_cast<int>(SendMessageA(m_hWnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

int CListCtrl::ClientWidth() const
{
    RECT rect;
    // This is the outer window rectangle in screen coordinates, borders included: left 100 and
    // right 420 give 320.
    GetWindowRect(m_hWnd, &rect);
    return rect.right - rect.left;
}

int CComboBox::AddString(const char* text)
{
    return static_cast<int>(SendMessageA(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int CComboBox::SelectString(int after, const char* text)
{
    // Returns the selected index, or CB_ERR when no item matches, in which case the selection
    // stays as it was.
    return static_cast<int>(SendMessageA(m_hWnd, CB_SELECTSTRING, after, reinterpret_cast<LPARAM>(text)));
}

HICON LoadIconResource(UINT id, int size)
{
    // Without LR_SHARED each call makes a fresh icon of size by size pixels, or null when the
    // resource is missing.
    return static_cast<HICON>(
        LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}
