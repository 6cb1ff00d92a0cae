// LogCommit: told around the writing of setup.log, so that a record of the run can be closed.
#pragma once

#include <string>

class LogCommit {
public:
    virtual ~LogCommit() = default;
    // setup.log is about to be written at path.
    virtual void beforeWrite(const std::string& path) = 0;
    // setup.log is in place.
    virtual void written() = 0;
};
