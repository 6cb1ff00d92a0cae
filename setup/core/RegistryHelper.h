// RegistryHelper: reading one registry value addressed by a path text.
#pragma once

#include <windows.h>

#include <string>

class RegistryHelper {
public:
    // The roots getString reads from, by number.
    enum Root : int { ClassesRoot = 1, CurrentUser = 2, LocalMachine = 3 };

    // root is one of Root, any other number fails; the value path is key\value, a path
    // without a backslash names a value of the root itself.
    static bool getString(int root, const std::string& valuePath, std::string& text);
    // HKEY_LOCAL_MACHINE\Software\<key>\<valuePath>.
    static bool getMachineSoftwareString(const std::string& key, const std::string& valuePath, std::string& text);
    static bool valueToText(DWORD type, const BYTE* data, DWORD size, std::string& text);

    // Key and value paths together hold at most this many characters.
    static const std::size_t maxPathLength = 259;
};
