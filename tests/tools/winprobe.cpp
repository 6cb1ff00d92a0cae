// winprobe: reads what a test cannot see through window texts: the rows of another program's
// list control, and the memory its process uses.
//   winprobe rows <dialog caption> <list id>   print "image<TAB>text" of every item, in order
//   winprobe memory <window class>         print the memory counters of the window's process
// Exit code 0 on success, 1 when the window or process is not there, 2 on a usage error.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HANDLE OpenOwner(HWND hwnd, DWORD access)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid != 0 ? OpenProcess(access, FALSE, pid) : nullptr;
}

// A list control answers LVM_GETITEM only with a record in its own address space, so the
// record and its text buffer are placed in the owner's memory and read back from there.
int PrintRows(HWND list)
{
    HANDLE process = OpenOwner(list, PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE);
    if (process == nullptr)
        return 1;
    const int textMax = 1024;
    struct Remote {
        LVITEMA item;
        char text[textMax];
    };
    auto* remote = static_cast<Remote*>(
        VirtualAllocEx(process, nullptr, sizeof(Remote), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (remote == nullptr) {
        CloseHandle(process);
        return 1;
    }
    int status = 0;
    DWORD_PTR count = 0;
    SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
    for (int i = 0; i < static_cast<int>(count); ++i) {
        Remote local = {};
        local.item.mask = LVIF_TEXT | LVIF_IMAGE;
        local.item.iItem = i;
        local.item.pszText = remote->text;
        local.item.cchTextMax = textMax;
        DWORD_PTR ok = 0;
        if (!WriteProcessMemory(process, remote, &local, sizeof(local.item), nullptr) ||
            !SendMessageTimeoutA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&remote->item), SMTO_ABORTIFHUNG, 5000,
                                 &ok) ||
            !ok || !ReadProcessMemory(process, remote, &local, sizeof(local), nullptr)) {
            status = 1;
            break;
        }
        local.text[textMax - 1] = '\0';
        std::printf("%d\t%s\n", local.item.iImage, local.text);
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return status;
}

int PrintMemory(HWND window)
{
    HANDLE process = OpenOwner(window, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ);
    if (process == nullptr)
        return 1;
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    BOOL ok = GetProcessMemoryInfo(process, &counters, sizeof(counters));
    CloseHandle(process);
    if (!ok)
        return 1;
    std::printf(
        "WorkingSetSize %lu\nPeakWorkingSetSize %lu\nPagefileUsage %lu\nPeakPagefileUsage %lu\n",
        static_cast<unsigned long>(counters.WorkingSetSize), static_cast<unsigned long>(counters.PeakWorkingSetSize),
        static_cast<unsigned long>(counters.PagefileUsage), static_cast<unsigned long>(counters.PeakPagefileUsage));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "rows") == 0) {
        HWND dialog = FindWindowA(WC_DIALOG, argv[2]);
        HWND list = dialog ? GetDlgItem(dialog, std::atoi(argv[3])) : nullptr;
        return list ? PrintRows(list) : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "memory") == 0) {
        HWND window = FindWindowA(argv[2], nullptr);
        return window ? PrintMemory(window) : 1;
    }
    std::fprintf(stderr, "usage: see the header of winprobe.cpp\n");
    return 2;
}
