// ProgramGroupPage: the folders of the user's Programs menu to pick from, and the group edit.
#include "ProgramGroupPage.h"

#include <string>

#include "ControlHelpers.h"
#include "Handles.h"
#include "SetupContext.h"
#include "WindowsPlatform.h"

namespace {

// Adds the name of each subfolder directly under folder to the list box. Nothing is added when
// folder is empty text or cannot be searched.
void listFolders(HWND list, const std::string& folder)
{
    if (folder.empty())
        return;
    WIN32_FIND_DATAA found;
    // Owned: the names below are built in allocated strings, which may throw.
    UniqueFind search(FindFirstFileA((folder + "\\*.*").c_str(), &found));
    if (!search.valid())
        return;
    do {
        // Skips the "." and ".." entries, and with them any other name that begins with a dot.
        if (found.cFileName[0] == '.')
            continue;
        // Each entry's attributes are read again by its full path instead of from the find data;
        // an entry whose attributes cannot be read is left out.
        DWORD attributes = GetFileAttributesA((folder + "\\" + found.cFileName).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            controls::addListItem(list, found.cFileName);
    } while (FindNextFileA(search.get(), &found));
}

} // namespace

bool ProgramGroupPage::onInitDialog(HWND)
{
    attachPicture();
    setCaption("ProgmanTitle");
    setText(IDC_TEXT1, "ProgmanText1");
    setText(IDC_TEXT2, "ProgmanText2");
    setText(IDC_TEXT3, "ProgmanText3");
    std::string group = m_context.programGroup();
    controls::setText(item(IDC_EDIT), group.c_str());
    setText(IDC_BACK, "ProgmanBack");
    setText(IDC_NEXT, "ProgmanNext");
    setText(IDCANCEL, "ProgmanCancel");
    HWND list = item(IDC_LIST);
    listFolders(list, windowsPlatform().shellFolder(ShellFolder::Programs));
    controls::selectListItem(list, m_context.defaultShortcutFolderName().c_str());
    centre();
    return true;
}

bool ProgramGroupPage::onCommand(HWND, int id, int code)
{
    switch (id) {
    case IDC_LIST:
        if (code == LBN_SELCHANGE) {
            HWND list = item(IDC_LIST);
            LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
            if (index != LB_ERR) {
                // Sized from LB_GETTEXTLEN plus one byte for the terminator that LB_GETTEXT
                // writes; an entry "Games" gives 6 bytes.
                std::string text(static_cast<std::size_t>(SendMessageA(list, LB_GETTEXTLEN, index, 0)) + 1, '\0');
                SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
                controls::setText(item(IDC_EDIT), text.c_str());
            }
            return true;
        }
        return false;
    case IDC_NEXT:
        // With an empty group edit, Next does nothing and the page stays open, though the command
        // still counts as handled.
        if (controls::textLength(item(IDC_EDIT)) > 0) {
            m_context.setOutputProgramGroup(controls::readText(item(IDC_EDIT)));
            end(CmdNext);
        }
        return true;
    case IDC_BACK:
        // Going back discards whatever was typed and sets the output group back to the default
        // shortcut folder name.
        m_context.setOutputProgramGroup(m_context.defaultShortcutFolderName());
        end(CmdBack);
        return true;
    case IDCANCEL:
        return standardCancel();
    default:
        return false;
    }
}
