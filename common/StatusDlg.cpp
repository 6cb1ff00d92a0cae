// CStatusDlg: fills the list from the log when it opens.
#include "StatusDlg.h"

#include "Handles.h"

BOOL CStatusDlg::OnInitDialog()
{
    m_images.Create(16, 16, m_layout.colorFlags, 4, 4);
    for (UINT id : m_layout.kindIcons) {
        UniqueHIcon icon(LoadIconResource(id, 16)); // the image list keeps a copy
        m_images.Add(icon.get());
    }
    m_list.Attach(GetDlgItem(m_layout.listId));
    m_list.SetSmallImageList(m_images);
    m_list.InsertColumn(0, "Status", LVCFMT_LEFT, m_list.ClientWidth() - m_layout.widthMargin);
    const CStatusLogEntries& entries = m_log.Entries();
    for (int row = 0; row < entries.GetRowCount(); ++row)
        m_list.InsertItem(row, entries.GetRowText(row), static_cast<int>(entries.GetRowKind(row)));
    return TRUE;
}
