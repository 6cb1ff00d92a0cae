// FolderBrowser: SHBrowseForFolder rooted at the desktop, titled from the language file.
#include "FolderBrowser.h"

#include "Com.h"

#include <shlobj.h>

#include "SetupContext.h"
#include "SetupExceptions.h"

namespace {

// The dialog's caption and the prompt shown above its tree, both read from the language file. The
// callback gets this object by address through lParam, so it must live until SHBrowseForFolderA
// returns.
struct BrowseTexts {
    std::string title;
    std::string prompt;
};

// Called during SHBrowseForFolderA for each dialog event; data is the BrowseTexts pointer placed
// in info.lParam, and only the initialization event is acted on.
int CALLBACK onBrowseEvent(HWND dialog, UINT message, LPARAM, LPARAM data)
{
    // The dialog has a fixed caption of its own; the language file's replaces it once it exists.
    if (message == BFFM_INITIALIZED)
        SetWindowTextA(dialog, reinterpret_cast<const BrowseTexts*>(data)->title.c_str());
    return 0;
}

} // namespace

std::string FolderBrowser::browseForFolder(SetupContext& context, HWND owner)
{
    std::string path;
    ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.put())) || !desktop.valid())
        throw WinException("SHGetDesktopFolder failed");
    ComPtr<IMalloc> allocator;
    if (SHGetMalloc(allocator.put()) == E_FAIL || !allocator.valid())
        throw WinException("Couldn't obtain Shell Malloc");
    // Parsing an empty display name against the desktop folder gives the desktop's own item list,
    // which becomes the root of the tree.
    WCHAR empty[1] = {0};
    LPITEMIDLIST root = nullptr;
    ULONG eaten = 0;
    if (SUCCEEDED(desktop->ParseDisplayName(owner, nullptr, empty, &eaten, &root, nullptr)) && root != nullptr) {
        // Frees root with the shell allocator when this block ends, on every way out, including a
        // throw from getVariable.
        MallocBlock<ITEMIDLIST> rootList(allocator.get(), root);
        BrowseTexts texts{context.getVariable("ChooseDirTitle"), context.getVariable("ChooseDirText1")};
        char displayName[MAX_PATH] = {};
        BROWSEINFOA info = {};
        info.hwndOwner = owner;
        info.pidlRoot = root;
        info.pszDisplayName = displayName;
        info.lpszTitle = texts.prompt.c_str();
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        info.lpfn = onBrowseEvent;
        info.lParam = reinterpret_cast<LPARAM>(&texts);
        // Null when the user cancels, which leaves path empty.
        MallocBlock<ITEMIDLIST> chosen(allocator.get(), SHBrowseForFolderA(&info));
        if (chosen.get() != nullptr) {
            char buffer[MAX_PATH] = {};
            // Fails for a chosen item that has no file system path, which also leaves path empty.
            if (SHGetPathFromIDListA(chosen.get(), buffer))
                path = buffer;
        }
    }
    return path;
}
