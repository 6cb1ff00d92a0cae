// CDialog: modal dialogs from templates.
#include "Dialog.h"

#include <vector>

#include "App.h"
#include "CallbackFailure.h"

INT_PTR CDialog::DoModal()
{
    HWND parent = m_parent ? m_parent->m_hWnd : nullptr;
    // The object travels as the init parameter and reaches DialogProc with WM_INITDIALOG. The call
    // blocks in the system's own message loop until EndDialog.
    INT_PTR result = DialogBoxParamA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(m_templateId), parent, DialogProc,
                                     reinterpret_cast<LPARAM>(this));
    // A handler of the dialog failed: the failure goes on from here, past the system's frames.
    callback::rethrowFailure();
    return result;
}

void CDialog::EndDialog(int result)
{
    ::EndDialog(m_hWnd, result);
}

CString CDialog::GetDlgItemText(int id) const
{
    HWND item = GetDlgItem(id);
    int length = GetWindowTextLengthA(item);
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    // The buffer takes the terminator as well: "abc" has length 3 and gets 4 chars.
    GetWindowTextA(item, text.data(), length + 1);
    return CString(text.data());
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* dialog;
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no object yet and return FALSE
    // for default handling.
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->m_hWnd = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dialog));
    } else {
        dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (dialog == nullptr)
            return FALSE;
    }

    INT_PTR handled = FALSE;
    try {
        handled = dialog->HandleMessage(message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind into the system's frames (CallbackFailure.h). The dialog ends
        // with its handler half done, and DoModal carries the failure on.
        callback::keepFailure();
        ::EndDialog(hwnd, -1);
        // For WM_INITDIALOG, FALSE means the focus is left alone; any other message is reported as
        // handled.
        handled = message == WM_INITDIALOG ? FALSE : TRUE;
    }
    // Clearing both links means a message arriving after the handle is gone finds no object.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        dialog->m_hWnd = nullptr;
    }
    return handled;
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // This message's return value is the focus choice, so it bypasses DWLP_MSGRESULT.
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    LRESULT result = 0;
    if (ProcessWindowMessage(message, wParam, lParam, result)) {
        // A dialog procedure hands back a message's result through DWLP_MSGRESULT; its own return
        // value only says whether the message was handled.
        SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    // Enter and Esc arrive as BN_CLICKED with IDOK and IDCANCEL, and they reach OnOK and OnCancel
    // only if the message map passed on them.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
    }
    return FALSE;
}
