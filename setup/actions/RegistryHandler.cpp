// RegistryHandler: keys and values of the script, the uninstall entry and the UserData key.
#include "RegistryHandler.h"

#include <cstring>
#include <vector>

#include "ErrorLog.h"
#include "Handles.h"
#include "InstallJournal.h"
#include "InstallLog.h"
#include "RecordFields.h"
#include "SetupApp.h"
#include "SetupContext.h"

// Either pointer may be null; reportError and logKey then drop what they would record.
RegistryHandler::RegistryHandler(InstallLog* log, ErrorLog* errors) : m_log(log), m_errors(errors)
{
}

// Compares the whole text exactly, so "hklm" or "HKEY_LOCAL_MACHINE" gives null, which apply
// reports as an invalid major key and undo skips.
HKEY RegistryHandler::rootKey(const std::string& text)
{
    if (text == "HKCR")
        return HKEY_CLASSES_ROOT;
    if (text == "HKCU")
        return HKEY_CURRENT_USER;
    if (text == "HKLM")
        return HKEY_LOCAL_MACHINE;
    if (text == "HKU")
        return HKEY_USERS;
    return nullptr;
}

void RegistryHandler::reportError(const std::string& message)
{
    if (m_errors != nullptr)
        m_errors->add(message);
}

void RegistryHandler::logKey(const std::string& rootText, const std::string& subkey)
{
    if (m_log != nullptr)
        m_log->addEntry(InstallLog::RegistryKey, rootText + "," + subkey);
}

// An existing key is only opened, so it is neither journaled nor marked created. The journal entry
// is written only when the open fails, before RegCreateKeyExA runs. created becomes true whenever
// that call succeeds.
bool RegistryHandler::makeKey(HKEY root, const std::string& subkey, bool& created)
{
    created = false;
    UniqueHKey key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_ALL_ACCESS, key.put()) == ERROR_SUCCESS)
        return true;
    DWORD disposition = 0;
    char emptyClass[] = "";
    journal::beforeKey(root, subkey);
    if (RegCreateKeyExA(root, subkey.c_str(), 0, emptyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        key.put(), &disposition) != ERROR_SUCCESS)
        return false;
    created = true;
    return true;
}

bool RegistryHandler::createKey(HKEY root, const std::string& subkey, bool& created)
{
    if (makeKey(root, subkey, created))
        return true;
    reportError("Cannot create key:" + subkey);
    return false;
}

// "(Default)" stands for the key's unnamed value and is passed as null. The size counts the
// terminating zero: "abc" is written as 4 bytes. The key must already exist; this opens it and
// never creates it.
bool RegistryHandler::setString(HKEY root, const std::string& subkey, const std::string& name, const std::string& text)
{
    UniqueHKey key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
        return false;
    journal::beforeValue(root, subkey, key.get(), name == "(Default)" ? nullptr : name.c_str());
    LONG result = RegSetValueExA(key.get(), name == "(Default)" ? nullptr : name.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
    return result == ERROR_SUCCESS;
}

bool RegistryHandler::setValue(HKEY root, const std::string& subkey, const std::string& name, const std::string& type,
                               const std::string& data)
{
    UniqueHKey key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
        return false;
    const char* valueName = name == "(Default)" ? nullptr : name.c_str();
    bool done = true;
    // An empty type or empty data writes nothing and still returns true once the key opens. A
    // first letter other than b, d or s is not journaled, and leaves result at
    // ERROR_INVALID_PARAMETER, which counts as a failure.
    if (!type.empty() && !data.empty()) {
        // strchr would match the string's terminating zero for a '\0' byte, so a zero first
        // character is excluded before the lookup.
        if (type[0] != '\0' && std::strchr("bBdDsS", type[0]) != nullptr)
            journal::beforeValue(root, subkey, key.get(), valueName);
        LONG result = ERROR_INVALID_PARAMETER;
        switch (type[0]) {
        case 'b':
        case 'B': {
            std::vector<unsigned char> bytes = binaryValueData(data);
            result =
                RegSetValueExA(key.get(), valueName, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
            break;
        }
        case 'd':
        case 'D': {
            DWORD number = dwordValueData(data);
            // REG_DWORD data is always the four bytes of the DWORD.
            result = RegSetValueExA(key.get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
            break;
        }
        case 's':
        case 'S':
            result = RegSetValueExA(key.get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                    static_cast<DWORD>(data.size() + 1));
            break;
        }
        done = result == ERROR_SUCCESS;
    }
    return done;
}

// Fields are read in order: record type, root and subkey, then name, value type and data for a
// value. An unknown root stops the record before its subkey is read.
void RegistryHandler::apply(RecordFields fields)
{
    std::string type = fields.next();
    std::string rootText = fields.next();
    HKEY root = rootKey(rootText);
    if (root == nullptr) {
        reportError("Invalid major key:" + rootText);
        return;
    }
    std::string subkey = fields.next();
    // In LogCreatedKeys mode only a key this call made is logged, so undo leaves keys that were
    // there before. In LogEveryKey mode every key record is logged.
    if (type == "key") {
        bool created = false;
        createKey(root, subkey, created);
        if (m_mode == LogEveryKey || created)
            logKey(rootText, subkey);
    } else if (type == "value") {
        std::string name = fields.next();
        std::string valueType = fields.next();
        std::string data = fields.next();
        if (!setValue(root, subkey, name, valueType, data))
            reportError("Cannot create value:key='" + subkey + "' value name='" + name + "' value type='" + valueType +
                        "' value='" + data + "'");
    } else {
        reportError("Invalid record type(need key or value):" + type);
    }
}

// For example, "HKLM,Software\A,B" gives root HKLM and subkey "Software\A,B". A line without a
// comma, or with an unknown root, is ignored. RegDeleteKeyA's result is not looked at.
void RegistryHandler::undo(const std::string& logLine)
{
    // The root ends at the first comma; a key name may hold commas of its own.
    std::size_t comma = logLine.find(',');
    HKEY root = comma == std::string::npos ? nullptr : rootKey(logLine.substr(0, comma));
    if (root == nullptr)
        return;
    RegDeleteKeyA(root, logLine.substr(comma + 1).c_str());
}

const char RegistryHandler::userDataKey[] = "SOFTWARE\\Ostrel\\Stowpack\\UserData";

// Each level is created and logged in LogEveryKey fashion, whether or not it existed. For company
// "A", product "B" and version "1.0", it logs UserData\A, then UserData\A\B, then
// UserData\A\B\1.0. The four strings then go under the deepest key.
void RegistryHandler::writeUserData(SetupContext& context)
{
    std::string path = userDataKey;
    bool created = false;
    for (const char* name : {"CompanyName", "ProductName", "ProductVersion"}) {
        path += "\\" + context.getVariable(name);
        createKey(HKEY_LOCAL_MACHINE, path, created);
        logKey("HKLM", path);
    }
    const std::string values[][2] = {
        {"AppDir", context.getVariable("AppDir")},
        {"AppShortcutFolder", context.getVariable("OutputProgramGroup")},
        {"InstallSource", moduleFolder()},
        {"InstallerVersion", engineVersion()},
    };
    for (const auto& value : values)
        setString(HKEY_LOCAL_MACHINE, path, value[0], value[1]);
}
