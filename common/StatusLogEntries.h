// CStatusLogEntries: the newest entries of a status log, at most a fixed number of them, and
// how many older ones were dropped to stay within that number.
#pragma once

#include <cstdint>

#include "PtrArray.h"
#include "StatusEntry.h"

class CStatusLogEntries {
public:
    // Every peer of the LAN can add a line with one ping; the PCs these programs run on have
    // 16 to 64 MB, so the log keeps the newest lines only.
    static const int kDefaultLimit = 10000;

    explicit CStatusLogEntries(int limit = kDefaultLimit);
    ~CStatusLogEntries() { Clear(); }
    CStatusLogEntries(const CStatusLogEntries&) = delete;
    CStatusLogEntries& operator=(const CStatusLogEntries&) = delete;

    // Appends at the end; once the log is full the oldest entry goes.
    void Add(StatusKind kind, const CString& text);
    void Clear();

    int GetLimit() const { return m_limit; }
    // The kept entries, the oldest first.
    int GetSize() const { return m_entries.GetSize(); }
    const CStatusEntry* GetAt(int index) const;
    uint64_t GetDropped() const { return m_dropped; }

    // What the Status dialog shows: when entries were dropped, a first row of kind Event that
    // counts them, then the kept entries.
    int GetRowCount() const { return (m_dropped != 0 ? 1 : 0) + GetSize(); }
    StatusKind GetRowKind(int row) const;
    CString GetRowText(int row) const;

private:
    int m_limit;
    CPtrArray m_entries; // CStatusEntry*, owned; a ring once full, m_first the oldest
    int m_first = 0;
    uint64_t m_dropped = 0;
};

// "1 earlier entry was dropped", "25 earlier entries were dropped".
CString DroppedEntriesText(uint64_t count);
