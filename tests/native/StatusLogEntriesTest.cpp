// The bounded status log of host and client: what it keeps, what it drops, the dialog's rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StatusLogEntries.h"

namespace {

struct Line {
    StatusKind kind;
    std::string text;
};

// Reads the log as the dialog does, through the row calls, which put a count row before the kept
// entries once any were dropped.
std::vector<Line> Rows(const CStatusLogEntries& log)
{
    std::vector<Line> rows;
    for (int row = 0; row < log.GetRowCount(); ++row)
        rows.push_back({log.GetRowKind(row), log.GetRowText(row).str()});
    return rows;
}

Line Logged(int i)
{
    // Texts of different lengths and all three kinds, so a reused slot must take both.
    return {static_cast<StatusKind>(i % 3), "line " + std::to_string(i) + std::string(i % 7, '.')};
}

struct BoundCase {
    int limit;
    int added;
};

TEST(StatusLogEntries, KeepsTheNewestEntriesInOrderAndCountsTheDroppedOnes)
{
    // Covers a limit of one, fewer entries than the limit, exactly the limit, one over, wrapping
    // twice and more, an exact multiple of the limit, a large overflow and an empty log.
    const BoundCase cases[] = {{1, 1}, {1, 2}, {1, 50}, {3, 2}, {3, 3}, {3, 4}, {3, 7}, {3, 9}, {5, 1000}, {8, 0}};
    for (const BoundCase& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + ", added " + std::to_string(c.added));
        CStatusLogEntries log(c.limit);
        for (int i = 0; i < c.added; ++i)
            log.Add(Logged(i).kind, Logged(i).text.c_str());
        // With limit 3 and 7 added, 3 are kept and 4 dropped, so the entries must be Logged(4),
        // Logged(5), Logged(6) in that order.
        const int kept = c.added < c.limit ? c.added : c.limit;
        const int dropped = c.added - kept;
        ASSERT_EQ(log.GetSize(), kept);
        EXPECT_EQ(log.GetDropped(), static_cast<uint64_t>(dropped));
        for (int i = 0; i < kept; ++i) {
            EXPECT_EQ(log.GetAt(i)->m_kind, Logged(dropped + i).kind);
            EXPECT_EQ(log.GetAt(i)->m_text.str(), Logged(dropped + i).text);
        }
        std::vector<Line> rows = Rows(log);
        // The count row appears only after a drop: {3, 3} gives 3 rows, {3, 4} gives 4.
        ASSERT_EQ(rows.size(), static_cast<size_t>(kept + (dropped ? 1 : 0)));
        size_t first = 0;
        if (dropped) {
            EXPECT_EQ(rows[0].kind, Event);
            EXPECT_EQ(rows[0].text, DroppedEntriesText(dropped).str());
            first = 1;
        }
        for (int i = 0; i < kept; ++i) {
            EXPECT_EQ(rows[first + i].kind, Logged(dropped + i).kind);
            EXPECT_EQ(rows[first + i].text, Logged(dropped + i).text);
        }
    }
}

TEST(StatusLogEntries, DroppedRowCountsInWords)
{
    // Checks the singular at 1 and counts past 32 bits up to the largest uint64_t, so the number
    // must be printed in full.
    const std::pair<uint64_t, const char*> cases[] = {
        {1, "1 earlier entry was dropped"},
        {2, "2 earlier entries were dropped"},
        {10, "10 earlier entries were dropped"},
        {190000, "190000 earlier entries were dropped"},
        {4294967296ull, "4294967296 earlier entries were dropped"},
        {18446744073709551615ull, "18446744073709551615 earlier entries were dropped"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DroppedEntriesText(c.first).str(), c.second);
}

TEST(StatusLogEntries, ClearEmptiesTheLogAndTheCount)
{
    CStatusLogEntries log(2);
    for (int i = 0; i < 5; ++i)
        log.Add(Event, "x");
    // Clear must also reset the dropped count, or the next Add would bring back a count row.
    log.Clear();
    EXPECT_EQ(log.GetSize(), 0);
    EXPECT_EQ(log.GetDropped(), 0u);
    EXPECT_EQ(log.GetRowCount(), 0);
    log.Add(Sent, "again");
    ASSERT_EQ(Rows(log).size(), 1u);
    EXPECT_EQ(Rows(log)[0].text, "again");
}

TEST(StatusLogEntries, TheProgramsKeepTenThousand)
{
    // The default limit, which the client's flood test relies on.
    EXPECT_EQ(CStatusLogEntries().GetLimit(), 10000);
}

} // namespace
