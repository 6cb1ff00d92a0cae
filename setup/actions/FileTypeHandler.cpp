// FileTypeHandler: a new extension, its class, open command and icon under HKEY_CLASSES_ROOT.
#include "FileTypeHandler.h"

#include <windows.h>

#include "Handles.h"
#include "InstallLog.h"
#include "RecordFields.h"
#include "RegistryHandler.h"

namespace {

// Creates the key, sets its default text and logs it; false when the key cannot be made.
bool writeKey(RegistryHandler& registry, const std::string& subkey, const std::string& text)
{
    bool created = false;
    if (!RegistryHandler::makeKey(HKEY_CLASSES_ROOT, subkey, created))
        return false;
    RegistryHandler::setString(HKEY_CLASSES_ROOT, subkey, "(Default)", text);
    registry.logKey("HKCR", subkey);
    return true;
}

// The same below a class that existed before: every key on the way that this call makes is
// logged, parents first, and only a key it made gets the text. A key that was there, and its
// values, belong to whoever made them and stay as they are.
bool writeKeyBelow(RegistryHandler& registry, const std::string& className, const std::string& relative,
                   const std::string& text)
{
    std::string subkey = className;
    bool created = false;
    for (std::size_t from = 0; from <= relative.size();) {
        std::size_t slash = relative.find('\\', from);
        std::size_t end = slash == std::string::npos ? relative.size() : slash;
        subkey += "\\" + relative.substr(from, end - from);
        if (!RegistryHandler::makeKey(HKEY_CLASSES_ROOT, subkey, created))
            return false;
        if (created)
            registry.logKey("HKCR", subkey);
        from = end + 1;
    }
    if (created)
        RegistryHandler::setString(HKEY_CLASSES_ROOT, subkey, "(Default)", text);
    return true;
}

} // namespace

void FileTypeHandler::apply(RecordFields fields)
{
    std::string extension = fields.next();
    std::string className = fields.next();
    std::string description = fields.next();
    std::string command = fields.next();
    std::string iconFile = fields.next();
    std::string iconIndex = fields.next();

    // An association the user or another program already made is never changed.
    UniqueHKey existing;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, extension.c_str(), 0, KEY_READ, existing.put()) == ERROR_SUCCESS)
        return;
    // Without a class name of its own the keys below would be written to HKEY_CLASSES_ROOT.
    if (!isKeyName(className))
        return;
    if (!writeKey(m_registry, extension, className))
        return;
    bool classCreated = false;
    if (!RegistryHandler::makeKey(HKEY_CLASSES_ROOT, className, classCreated))
        return;
    // A class that this installation made earlier is its own as well.
    InstallLog* log = m_registry.log();
    classCreated = classCreated || (log != nullptr && log->contains(InstallLog::RegEntry, "HKCR," + className));
    std::string icon = iconIndex.empty() ? iconFile : iconFile + "," + iconIndex;
    if (classCreated) {
        RegistryHandler::setString(HKEY_CLASSES_ROOT, className, "(Default)", description);
        m_registry.logKey("HKCR", className);
        if (!writeKey(m_registry, className + "\\shell\\open\\command", command))
            return;
        if (!iconFile.empty())
            writeKey(m_registry, className + "\\DefaultIcon", icon);
        return;
    }
    // A class that another program registered (txtfile, say) only gains what it lacked.
    if (!writeKeyBelow(m_registry, className, "shell\\open\\command", command))
        return;
    if (!iconFile.empty())
        writeKeyBelow(m_registry, className, "DefaultIcon", icon);
}
