// CStatusLogEntries: a ring of owned entries.
#include "StatusLogEntries.h"

CStatusLogEntries::CStatusLogEntries(int limit) : m_limit(limit > 0 ? limit : 1)
{
}

void CStatusLogEntries::Add(StatusKind kind, const CString& text)
{
    if (GetSize() < m_limit) {
        m_entries.Add(new CStatusEntry(kind, text));
        return;
    }
    // The oldest entry's object takes the new line: a full log allocates nothing more.
    auto* entry = static_cast<CStatusEntry*>(m_entries[m_first]);
    entry->m_kind = kind;
    entry->m_text = text;
    m_first = (m_first + 1) % m_limit;
    ++m_dropped;
}

void CStatusLogEntries::Clear()
{
    for (void* p : m_entries)
        delete static_cast<CStatusEntry*>(p);
    m_entries.RemoveAll();
    m_first = 0;
    m_dropped = 0;
}

const CStatusEntry* CStatusLogEntries::GetAt(int index) const
{
    return static_cast<const CStatusEntry*>(m_entries[(m_first + index) % GetSize()]);
}

StatusKind CStatusLogEntries::GetRowKind(int row) const
{
    if (m_dropped != 0) {
        if (row == 0)
            return Event;
        --row;
    }
    return GetAt(row)->m_kind;
}

CString CStatusLogEntries::GetRowText(int row) const
{
    if (m_dropped != 0) {
        if (row == 0)
            return DroppedEntriesText(m_dropped);
        --row;
    }
    return GetAt(row)->m_text;
}

CString DroppedEntriesText(uint64_t count)
{
    const bool one = count == 1;
    // Written out digit by digit: the runtime's printf has no portable 64-bit conversion.
    char digits[24];
    char* p = digits + sizeof(digits);
    *--p = '\0';
    do {
        *--p = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count != 0);
    CString text(p);
    text += one ? " earlier entry was dropped" : " earlier entries were dropped";
    return text;
}
