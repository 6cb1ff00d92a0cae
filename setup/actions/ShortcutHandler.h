// ShortcutHandler: SHORTCUTS records, shell shortcuts (.lnk) and Internet shortcuts (.url).
#pragma once

#include <windows.h>

#include <string>

#include "Com.h"
#include "RecordHandler.h"

class ErrorLog;
class InstallLog;
class InstallProgress;
class SetupContext;

class ShortcutHandler : public RecordHandler {
public:
    // Initialises COM on the calling thread for the handler's lifetime and shows "Create
    // shortcuts" as the status of progress. None of the arguments is owned; progress may be null.
    ShortcutHandler(SetupContext& context, InstallLog* log, ErrorLog* errors, InstallProgress* progress);
    // Empties the status and ends COM again if the constructor began it.
    ~ShortcutHandler() override;
    ShortcutHandler(const ShortcutHandler&) = delete;
    ShortcutHandler& operator=(const ShortcutHandler&) = delete;

    // "s,link path,target[,arguments[,icon file[,icon index[,show[,working folder]]]]]" or
    // "i,link path,URL" ("w" alike); the link path has no extension.
    using RecordHandler::apply;
    void apply(RecordFields fields) override;
    // Shortcut files are listed with the application files and go with them.
    void undo(const std::string&) override {}

    // Creates the folder and its missing parents, logging each one it creates; an empty path
    // and a drive root count as existing. True when the folder is there afterwards.
    bool makeFolder(const std::string& folder);

private:
    void createShellLink(const std::string& path, RecordFields fields);
    void createInternetShortcut(const std::string& path, const RecordFields& record);
    void save(IUnknown* object, const std::string& path, bool reportFailure);
    bool createOneFolder(const std::string& folder);
    void reportError(const std::string& message);
    void setStatus(const char* text);

    SetupContext& m_context;
    InstallLog* m_log;
    ErrorLog* m_errors;
    InstallProgress* m_progress;
    // The shell objects are made on this thread; COM ends with the handler.
    ComInitialization m_com;
};
