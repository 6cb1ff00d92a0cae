// Fuzzing the setup.jnl reader: any bytes; what it takes is safe to follow and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "InstallJournalText.h"

namespace {

const char product[] = "Probe";
const char folder[] = "C:\\Probe";

bool onDrive(const std::string& path)
{
    return InstallJournalText::isDrivePath(path) && path.find("\\..\\") == std::string::npos &&
           path.find('\0') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every input is read once as it is and once behind a valid header.
    const std::string raw(reinterpret_cast<const char*>(data), size);
    for (const std::string& input : {raw, InstallJournalText::header(product, folder) + raw}) {
        InstallJournalText journal;
        std::string problem;
        if (!journal.parse(input, product, folder, problem)) {
            if (problem.empty() || !journal.entries().empty())
                __builtin_trap();
            continue;
        }
        std::string text = InstallJournalText::header(product, folder);
        for (const JournalEntry& entry : journal.entries()) {
            if (entry.kind < 0 || entry.kind >= JournalEntry::KindCount)
                __builtin_trap();
            // Paths that an undo touches are full paths on a drive, never relative or devices.
            switch (entry.kind) {
            case JournalEntry::Folder:
            case JournalEntry::File:
            case JournalEntry::Register:
            case JournalEntry::Count:
            case JournalEntry::Ini:
            case JournalEntry::WinInit:
                if (!onDrive(entry.fields[0]))
                    __builtin_trap();
                break;
            case JournalEntry::Replace:
                if (!onDrive(entry.fields[0]) || !onDrive(entry.fields[1]))
                    __builtin_trap();
                break;
            default:
                break;
            }
            text += InstallJournalText::line(entry);
        }
        if (journal.finished())
            text += InstallJournalText::finishedLine();
        InstallJournalText again;
        if (!again.parse(text, product, folder, problem) || again.entries() != journal.entries() ||
            again.finished() != journal.finished() || again.skipped() != 0)
            __builtin_trap();
    }
    // The list edits never grow their input.
    if (removeWinInitRename(raw, "C:\\T.DLL", "C:\\S.TMP", true).size() > raw.size() ||
        removePendingPair(raw, "C:\\s.tmp", "").size() > raw.size())
        __builtin_trap();
    return 0;
}
