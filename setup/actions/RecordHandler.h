// RecordHandler: carries out one kind of install-script record and reverses its setup.log lines.
#pragma once

#include <string>

#include "RecordFields.h"

class RecordHandler {
public:
    virtual ~RecordHandler() = default;

    // One record of the handler's list, split into its fields before its variables were
    // expanded, so that a comma of a variable's value stays inside its field.
    virtual void apply(RecordFields fields) = 0;
    // The same for a record's text, split at every comma.
    void apply(const std::string& record) { apply(RecordFields(record)); }
    // One line of setup.log written for such a record; only the uninstaller calls it.
    virtual void undo(const std::string& logLine) = 0;
};
