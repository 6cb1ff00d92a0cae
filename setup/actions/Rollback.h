// Rollback: undoing what a journal records, the newest change first.
#pragma once

#include <string>
#include <vector>

#include "InstallJournalText.h"

class InstallProgress;

// Undoes the entries newest first, each one right whether or not its change had been made, and
// again when a rollback was cut off. The folder holding journalPath (and its parents) are
// removed only after the journal has been deleted. What cannot be undone is left to the next
// restart where Windows can do it, and described in failures. progress, when not null, counts
// back from the number of entries. A running program (the uninstaller rolling back its own
// installation) is left in place, and the folders that hold it are listed in kept, innermost
// first, instead of being removed. True when something was left to the next restart.
bool rollBack(const std::vector<JournalEntry>& entries, const std::string& journalPath, InstallProgress* progress,
              std::vector<std::string>& failures, const std::string& running = std::string(),
              std::vector<std::string>* kept = nullptr);

// The setup.jnl of the product in folder: a finished one only has its backups and itself
// removed; an interrupted one is rolled back with status shown. An empty product takes the
// product the journal names. False when the folder holds no journal of the product (none, or
// another's, or one that cannot be read).
bool undoInterrupted(const std::string& folder, const std::string& product, InstallProgress* progress,
                     const char* status, std::vector<std::string>& failures, const std::string& running = std::string(),
                     std::vector<std::string>* kept = nullptr);

// Writes the failures as <folder>\error.log, making the folder again if the rollback took it.
void writeRollbackErrors(const std::string& folder, const std::vector<std::string>& failures);
