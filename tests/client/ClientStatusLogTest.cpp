// The client's status log under a host that answers without end: the newest lines stay, in
// order, with the count of the dropped ones above them, and the log stops taking memory.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "ControlCodes.h"
#include "LineState.h"
#include "StatusLogEntries.h"

// The address sanitizer's count of heap bytes in use (its header comes with clang only).
extern "C" size_t __sanitizer_get_current_allocated_bytes();

namespace {

const int32_t kLineCodes[] = {ControlCode::LineOffLine, ControlCode::LineOnLine, ControlCode::LinePhoneInUse};

// Each answer of the host to a ping is two codes, Ping and the line's state; the client's main
// window logs three lines for them: the ping answer, the server it names, the state's text.
const int kLinesPerAnswer = 3;

struct Line {
    StatusKind kind;
    std::string text;
};

Line LineOfFlood(long index)
{
    const long answer = index / kLinesPerAnswer;
    switch (index % kLinesPerAnswer) {
    case 0:
        return {Received, "Received Ping response"};
    case 1:
        return {Event, "Connected to server localhost on port 1020"};
    default:
        return {Received, ReactionTo(kLineCodes[answer % 3])->logText};
    }
}

void Flood(long firstLine, int answers, CStatusLogEntries& log)
{
    for (long i = firstLine; i < firstLine + static_cast<long>(answers) * kLinesPerAnswer; ++i) {
        Line line = LineOfFlood(i);
        log.Add(line.kind, line.text.c_str());
    }
}

TEST(ClientStatusLog, TwoFloodsOfPingAnswersKeepTheNewestTenThousandLinesAndNoMoreMemory)
{
    CStatusLogEntries log; // what the client's main window keeps its log in
    const int answers = 100000;
    Flood(0, answers, log);
    const size_t afterFirst = __sanitizer_get_current_allocated_bytes();
    Flood(static_cast<long>(answers) * kLinesPerAnswer, answers, log);
    const size_t afterSecond = __sanitizer_get_current_allocated_bytes();
    EXPECT_EQ(afterSecond, afterFirst) << "bytes in use after the first and the second flood";

    const long total = 2L * answers * kLinesPerAnswer;
    ASSERT_EQ(log.GetRowCount(), 10001);
    EXPECT_EQ(log.GetRowKind(0), Event);
    EXPECT_EQ(log.GetRowText(0).str(), std::to_string(total - 10000) + " earlier entries were dropped");
    for (int row = 1; row < log.GetRowCount(); ++row) {
        const Line expected = LineOfFlood(total - 10000 + (row - 1));
        ASSERT_EQ(log.GetRowKind(row), expected.kind) << "row " << row;
        ASSERT_EQ(log.GetRowText(row).str(), expected.text) << "row " << row;
    }
}

} // namespace
