// A program's status log: its newest entries in logging order, kept for the life of the process.
#pragma once

#include "StatusLogEntries.h"

class CStatusLog {
public:
    void Add(StatusKind kind, const CString& text);
    void Clear() { m_entries.Clear(); }

    const CStatusLogEntries& Entries() const { return m_entries; }

private:
    CStatusLogEntries m_entries;
};
