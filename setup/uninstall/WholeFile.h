// WholeFile: small files (a log, an initialisation file) read and written in one piece.
#pragma once

#include <string>

// The whole file, or false. found is false only when the file or its folder is missing; a file
// longer than largest is not read (ERROR_FILE_TOO_LARGE).
bool readWholeFile(const std::string& path, std::string& text, bool& found, unsigned long largest);

// Written, flushed to the disk and closed, or false (and no file left by this call).
bool writeFlushed(const std::string& path, const std::string& text);

// An existing file written over in place, flushed; a failure leaves it as far as it got, never
// deleted (for a file of the system's, which others write too).
bool rewriteFile(const std::string& path, const std::string& text);
