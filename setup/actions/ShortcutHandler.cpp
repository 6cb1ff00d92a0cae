// ShortcutHandler: shortcut files through the shell's link and Internet shortcut objects.
#include "ShortcutHandler.h"

#include <intshcut.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdlib>

#include "ErrorLog.h"
#include "InstallJournal.h"
#include "InstallLog.h"
#include "InstallProgress.h"
#include "RecordFields.h"
#include "SetupContext.h"

namespace {

const CLSID shellLinkClass = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID shellLinkInterface = {0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID internetShortcutClass = {0xFBF23B40, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
const IID urlInterface = {0xFBF23B80, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
const IID persistFileInterface = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// False both for a file and for a path whose attributes cannot be read, such as one that does not
// exist.
bool isFolder(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

// m_com is built before this body runs, so COM is ready for every apply that follows.
ShortcutHandler::ShortcutHandler(SetupContext& context, InstallLog* log, ErrorLog* errors, InstallProgress* progress)
    : m_context(context), m_log(log), m_errors(errors), m_progress(progress)
{
    setStatus("Create shortcuts");
}

ShortcutHandler::~ShortcutHandler()
{
    setStatus("");
}

// Only the first letter of the type picks the kind, so "shell" acts as "s". For an expanded link
// path C:\Menu\App the folder is C:\Menu and the file C:\Menu\App.lnk; a folder that cannot be
// made is reported, yet the shortcut is still attempted.
void ShortcutHandler::apply(RecordFields record)
{
    std::string type = record.field(1);
    std::string path = record.field(2);
    m_context.expandVariables(path);
    if (path.empty()) {
        reportError("bad format Shortcut record:link path is empty");
        return;
    }
    std::size_t slash = path.rfind('\\');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (!makeFolder(folder))
        reportError("can't make dir for shortcut:" + folder);

    char kind = type.empty() ? '\0' : type[0];
    if (kind == 's')
        createShellLink(path + ".lnk", record);
    else if (kind == 'i' || kind == 'w')
        createInternetShortcut(path + ".url", record);
    else
        reportError("Unknown link type:" + type);
}

// fields comes by value, so the next() calls advance a copy; the two leading calls pass over the
// type and link path that apply already read.
void ShortcutHandler::createShellLink(const std::string& path, RecordFields fields)
{
    ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(shellLinkClass, nullptr, CLSCTX_INPROC_SERVER, shellLinkInterface, link.putVoid()))) {
        reportError("can't get IShellLink interface");
        return;
    }
    fields.next();
    fields.next();
    std::string target = fields.next();
    std::string arguments = fields.next();
    std::string iconFile = fields.next();
    std::string iconIndex = fields.next();
    std::string show = fields.next();
    std::string workingFolder = fields.next();

    // Only the target has variables expanded; the icon file and working folder are used as
    // written.
    m_context.expandVariables(target);
    link->SetPath(target.c_str());
    if (!arguments.empty())
        link->SetArguments(arguments.c_str());
    // std::atoi gives 0 for an empty or non-numeric icon index or show value.
    if (!iconFile.empty())
        link->SetIconLocation(iconFile.c_str(), std::atoi(iconIndex.c_str()));
    if (!show.empty())
        link->SetShowCmd(std::atoi(show.c_str()));
    if (!workingFolder.empty())
        link->SetWorkingDirectory(workingFolder.c_str());
    save(link.get(), path, true);
}

// Every failure here is silent, and save is told not to report either; the URL, field 3, is not
// expanded.
void ShortcutHandler::createInternetShortcut(const std::string& path, const RecordFields& record)
{
    ComPtr<IUniformResourceLocatorA> shortcut;
    if (FAILED(
            CoCreateInstance(internetShortcutClass, nullptr, CLSCTX_INPROC_SERVER, urlInterface, shortcut.putVoid())))
        return;
    std::string url = record.field(3);
    if (FAILED(shortcut->SetURL(url.c_str(), IURL_SETURL_FL_USE_DEFAULT_PROTOCOL)))
        return;
    save(shortcut.get(), path, false);
}

void ShortcutHandler::save(IUnknown* object, const std::string& path, bool reportFailure)
{
    ComPtr<IPersistFile> file;
    if (FAILED(object->QueryInterface(persistFileInterface, file.putVoid()))) {
        if (reportFailure)
            reportError("can't get IPersistFile interface");
        return;
    }
    // A path that does not fit is not cut short: the shortcut would land somewhere else.
    WCHAR widePath[MAX_PATH];
    // The size test leaves room for the terminator: a path of MAX_PATH characters or more gives
    // converted 0 and fails like a failed conversion.
    int converted = path.size() < MAX_PATH ? MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, MAX_PATH) : 0;
    // The journal hears of the file before Save can create or overwrite it.
    if (converted != 0)
        journal::beforeWrite(path);
    if (converted == 0 || FAILED(file->Save(widePath, FALSE))) {
        if (reportFailure)
            reportError("can't save shortcut:" + path);
        return;
    }
    if (m_log != nullptr)
        m_log->addEntry(InstallLog::File, path, InstallLog::Shortcut);
}

bool ShortcutHandler::makeFolder(const std::string& folder)
{
    if (folder.empty())
        return true;
    std::size_t first = 1;
    if (folder.size() >= 2 && folder[1] == ':') {
        if (folder.size() < 4)
            return true;
        std::string root = folder.substr(0, 2) + "\\";
        UINT type = GetDriveTypeA(root.c_str());
        if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR)
            return false;
        first = 3;
    }
    if (isFolder(folder))
        return true;
    // Each prefix ending before a backslash is created in turn, parents first; a backslash at the
    // very end is no separator. For C:\A\B the loop makes C:\A and the call below C:\A\B.
    for (std::size_t slash = folder.find('\\', first); slash != std::string::npos && slash + 1 < folder.size();
         slash = folder.find('\\', slash + 1))
        createOneFolder(folder.substr(0, slash));
    createOneFolder(folder);
    // The creation results are not used, since a parent that already exists returns false; success
    // is judged by the folder being there.
    return isFolder(folder);
}

// When journal::claimFolder returns true nothing is created and the folder is logged anyway.
// Otherwise the journal hears of the folder before CreateDirectoryA, and a folder that already
// exists returns false without being logged.
bool ShortcutHandler::createOneFolder(const std::string& folder)
{
    bool claimed = journal::claimFolder(folder);
    if (!claimed)
        journal::beforeFolder(folder);
    if (!claimed && (isFolder(folder) || !CreateDirectoryA(folder.c_str(), nullptr)))
        return false;
    if (m_log != nullptr)
        m_log->addEntry(InstallLog::Folder, folder);
    return true;
}

void ShortcutHandler::reportError(const std::string& message)
{
    if (m_errors != nullptr)
        m_errors->add(message);
}

void ShortcutHandler::setStatus(const char* text)
{
    if (m_progress != nullptr)
        m_progress->setStatus(text);
}
