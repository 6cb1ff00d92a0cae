/* A program built for a Pentium Pro that creates its lock with the Unicode call: the instruction
   check must refuse its cmov and fcomi, the import check its CreateSemaphoreW. */
#include <windows.h>

/* Not inlined, so the instructions stay in functions of these names. */
__attribute__((noinline)) int ProbeLarger(int a, int b)
{
    return a > b ? a : b;
}

__attribute__((noinline)) int ProbeBelow(double a, double b)
{
    return a < b ? 7 : 3;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance;
    (void)previous;
    (void)show;
    HANDLE lock = CreateSemaphoreW(NULL, 0, 1, NULL);
    int n = lstrlenA(commandLine);
    int result = ProbeLarger(n, 3) + ProbeBelow(n * 0.5, 1.5);
    if (lock)
        CloseHandle(lock);
    return result;
}
