// InterruptedInstall: the uninstaller started in the folder of an installation that was cut off.
#pragma once

#include <string>

// When the folder holds the journal of an interrupted installation and no setup.log, rolls that
// installation back (asking first unless silent) and returns the exit code; -1 otherwise.
int rollBackInterruptedInstall(const std::string& folder, const std::string& programPath, bool silent);
