// InstallThread: the install sequence, its progress display and the uninstaller's registration.
#include "InstallThread.h"

#include <memory>
#include <string>
#include <vector>

#include "ErrorLog.h"
#include "FileHandler.h"
#include "FileTypeHandler.h"
#include "FolderHandler.h"
#include "IniHandler.h"
#include "InstallJournal.h"
#include "InstallLog.h"
#include "InstallProgress.h"
#include "ProgramRunner.h"
#include "RecordFields.h"
#include "RegistryHandler.h"
#include "Rollback.h"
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

// The journal is the one the handlers write to while the sequence runs; after it, the context
// closes it around the writing of setup.log, also when a failure ended the sequence early.
class JournalScope {
public:
    JournalScope(std::unique_ptr<InstallJournal>& journal, SetupContext& context)
        : m_journal(journal), m_context(context)
    {
    }
    ~JournalScope()
    {
        setActiveJournal(nullptr);
        if (m_journal)
            m_context.setLogCommit(std::move(m_journal));
    }
    JournalScope(const JournalScope&) = delete;
    JournalScope& operator=(const JournalScope&) = delete;

private:
    std::unique_ptr<InstallJournal>& m_journal;
    SetupContext& m_context;
};

} // namespace

InstallThread::InstallThread(InstallProgress& progress, SetupContext& context)
    : m_progress(progress), m_context(context), m_stopEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
}

void InstallThread::stop()
{
    if (m_stopEvent.valid())
        SetEvent(m_stopEvent.get());
}

void InstallThread::cancel()
{
    m_rollBack = true;
    stop();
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
    m_imitation = m_context.variableIsTrue("Imitation");
    std::string appDir = m_context.getVariable("AppDir");
    // An installation of the product into this folder that was cut off (setup killed, power
    // lost) is undone first, before its setup.log could be taken for this run's.
    std::vector<std::string> undoFailures;
    if (!m_imitation)
        undoInterrupted(appDir, m_context.productName(), &m_progress, "Undoing an interrupted installation",
                        undoFailures);
    m_progress.begin(total);
    m_progress.setStatus("");

    m_log = m_context.openInstallLog(m_imitation);

    // Declared in the order of making, so that an exception takes them down in reverse: the
    // registry writers, then the package, then error.log with what was collected.
    ErrorLog errors(joinPath(appDir, "error.log"), m_log);
    for (const std::string& failure : undoFailures)
        errors.add(failure);
    std::unique_ptr<InstallJournal> journal;
    JournalScope scope(journal, m_context);
    try {
        install(errors, journal);
    } catch (const Stopped&) {
        if (!journal || !m_rollBack)
            throw;
        // Exit Setup: what this run did goes again, the newest first, and setup.log is never
        // written. The messages about its records no longer concern anything.
        errors.discard();
        setActiveJournal(nullptr);
        journal->close();
        // What the rollback of an interrupted run could not undo is still to be told.
        std::vector<std::string> failures = undoFailures;
        m_progress.setStatus("Undoing the installation");
        // The restarts the installation asked for are withdrawn; one is needed only for what
        // the rollback itself had to leave to it.
        rebootRequired = rollBack(journal->entries(), journal->path(), &m_progress, failures);
        journal.reset();
        m_context.dropInstallLog();
        writeRollbackErrors(appDir, failures);
        m_progress.setStatus("");
    }
}

void InstallThread::install(ErrorLog& errors, std::unique_ptr<InstallJournal>& journal)
{
    FileHandler files(m_log, &m_progress, &errors);
    // Once the package is open, every change is journaled before it is made, until setup.log
    // is in place.
    if (!m_imitation) {
        journal = std::make_unique<InstallJournal>(m_context.getVariable("AppDir"), m_context.productName());
        if (!journal->valid())
            journal.reset();
        setActiveJournal(journal.get());
    }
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
    if (!errors.messages().empty())
        journal::beforeWrite(errors.path());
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
    if (m_stopEvent.valid() && WaitForSingleObject(m_stopEvent.get(), 0) == WAIT_OBJECT_0)
        throw Stopped();
}
