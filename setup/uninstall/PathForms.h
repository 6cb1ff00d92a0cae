// PathForms: one spelling for a path that may have been given in its short (8.3) form.
#pragma once

#include <string>

// The long form of an existing path; the path as given when it cannot be found. Windows 95
// lacks GetLongPathNameA, so there each step is looked up with FindFirstFileA.
std::string longPathForm(const std::string& path);
// The Windows 95 way of the same, on any system.
std::string longPathFormBySearch(const std::string& path);

// Case-insensitive comparison of two paths of the ANSI code page, as the file system sees them.
bool samePath(const std::string& a, const std::string& b);
// True when path lies below folder.
bool pathInside(const std::string& path, const std::string& folder);
