// InterruptedInstall: rolling back an installation that never wrote its setup.log.
#include "InterruptedInstall.h"

#include <windows.h>

#include <vector>

#include "Rollback.h"
#include "SelfRemoval.h"
#include "Uninstaller.h"

namespace {

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

int rollBackInterruptedInstall(const std::string& folder, const std::string& programPath, bool silent)
{
    if (exists(folder + "\\setup.log") || !exists(folder + "\\setup.jnl"))
        return -1;
    if (!silent && MessageBoxA(nullptr, "The installation in this folder was interrupted. Undo it?", "Uninstall",
                               MB_YESNO | MB_ICONQUESTION) != IDYES)
        return Uninstaller::Declined;
    std::vector<std::string> failures;
    std::vector<std::string> kept;
    // The journal names the product it belongs to; only one naming this very folder is taken.
    if (!undoInterrupted(folder, std::string(), nullptr, nullptr, failures, programPath, &kept))
        return -1;
    writeRollbackErrors(folder, failures);
    // This program was installed by the run it undoes: it and its folders go once it has ended.
    bool removing = !exists(programPath) || startSelfRemoval(programPath, std::vector<std::string>(), kept);
    bool whole = failures.empty() && removing;
    if (!silent)
        MessageBoxA(nullptr,
                    whole ? "The interrupted installation has been undone."
                          : "The interrupted installation has been undone in part; see error.log.",
                    "Uninstall", MB_OK | (whole ? MB_ICONINFORMATION : MB_ICONWARNING));
    return whole ? Uninstaller::Removed : Uninstaller::PartlyRemoved;
}
