// InstallThread: the install sequence, its progress display and the uninstaller's registration.
#include "InstallThread.h"

#include <memory>
#include <string>

#include "ErrorLog.h"
#include "FileHandler.h"
#include "FileTypeHandler.h"
#include "FolderHandler.h"
#include "IniHandler.h"
#include "InstallLog.h"
#include "InstallProgress.h"
#include "ProgramRunner.h"
#include "RecordFields.h"
#include "RegistryHandler.h"
#include "SetupContext.h"
#include "SetupScript.h"
#include "ShortcutHandler.h"

bool rebootRequired = false;

namespace {

const DWORD recordPause = 50;

const char* const lists[] = {
    "APPLICATION_FOLDERS", "APPLICATION_FILES", "SHARED_FOLDERS", "SHARED_FILES", "SYSTEM_FOLDERS",
    "SYSTEM_FILES",        "REGISTRY_ENTRIES",  "FILE_TYPES",     "SHORTCUTS",    "INI_FILES",
};

// The text before and after uninstallKey in each record.
const char* const uninstallRecords[][2] = {
    {"key,HKLM,", "\\%ProductName%"},
    {"value,HKLM,", "\\%ProductName%,DisplayName,S,%AddRemoveProgramsDescription%"},
    {"value,HKLM,", "\\%ProductName%,UninstallString,S,\"%AppDir%\\uninstall.exe\""},
};

// Thrown between records when the program is ending; it leaves the sequence like any failure.
struct Stopped {};

} // namespace

InstallThread::InstallThread(InstallProgress& progress, SetupContext& context)
    : m_progress(progress), m_context(context), m_stopEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
}

InstallThread::~InstallThread()
{
    if (m_stopEvent != nullptr)
        CloseHandle(m_stopEvent);
}

void InstallThread::stop()
{
    if (m_stopEvent != nullptr)
        SetEvent(m_stopEvent);
}

bool InstallThread::waitForEnd(DWORD milliseconds)
{
    return WaitForSingleObject(handle(), milliseconds) == WAIT_OBJECT_0;
}

void InstallThread::run()
{
    try {
        sequence();
    } catch (...) {
        // The sequence ends quietly; it is reported below like a normal end.
    }
    m_progress.finished();
}

void InstallThread::sequence()
{
    const SetupScript& script = m_context.script();
    std::size_t total = 0;
    for (const char* list : lists)
        total += script.lineCount(list);
    m_progress.begin(total);
    m_progress.setStatus("");

    m_imitation = m_context.variableIsTrue("Imitation");
    m_log = m_context.openInstallLog(m_imitation);

    // Declared in the order of making, so that an exception takes them down in reverse: the
    // registry writers, then the package, then error.log with what was collected.
    ErrorLog errors(joinPath(m_context.getVariable("AppDir"), "error.log"), m_log);
    FileHandler files(m_log, &m_progress, &errors);
    FolderHandler folders(files);

    m_log->setListType(InstallLog::Application);
    processList("APPLICATION_FOLDERS", folders);
    processList("APPLICATION_FILES", files);
    m_log->setListType(InstallLog::Shared);
    processList("SHARED_FOLDERS", folders);
    processList("SHARED_FILES", files);
    m_log->setListType(InstallLog::System);
    processList("SYSTEM_FOLDERS", folders);
    processList("SYSTEM_FILES", files);
    rebootRequired = files.rebootNeeded();

    m_progress.setStatus("Create registry keys");
    RegistryHandler registry(m_log, &errors);
    processList("REGISTRY_ENTRIES", registry);
    FileTypeHandler fileTypes(registry);
    processList("FILE_TYPES", fileTypes);
    {
        ShortcutHandler shortcuts(m_context, m_log, &errors, &m_progress);
        processList("SHORTCUTS", shortcuts);
    }
    IniHandler ini(m_log, &errors);
    processList("INI_FILES", ini);

    if (!m_imitation) {
        registry.setMode(RegistryHandler::LogEveryKey);
        // The entry and the key are the product's own only under a name of its own; without
        // one they would land on, and be removed with, the keys above.
        if (m_context.variableIsTrue("EnableUninstaller") && isKeyName(m_context.productName())) {
            for (const auto& text : uninstallRecords)
                registry.apply(m_context.expandRecord(text[0] + std::string(uninstallKey) + text[1]));
        }
        if (isKeyName(m_context.companyName()) && isKeyName(m_context.productName()) &&
            isKeyName(m_context.productVersion()))
            registry.writeUserData(m_context);
        registry.setMode(RegistryHandler::LogCreatedKeys);
    }

    m_progress.setStatus("");
    checkStop();
    if (m_context.afterInstallProgram()) {
        runProgram(ProgramRecord::parse(m_context.expandRecord(*m_context.afterInstallProgram())));
    }
    // Written here rather than by the destructor, so that a failure ends the sequence the
    // same way as any other.
    errors.write();
}

template <typename Handler>
void InstallThread::processList(const char* section, Handler& handler)
{
    const SetupScript& script = m_context.script();
    for (std::size_t i = 0; i < script.lineCount(section); ++i) {
        checkStop();
        std::string record;
        if (!m_imitation && script.getLine(section, i, record))
            handler.apply(m_context.expandRecord(record));
        Sleep(recordPause);
        m_progress.step();
    }
}

void InstallThread::checkStop()
{
    if (m_stopEvent != nullptr && WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0)
        throw Stopped();
}
