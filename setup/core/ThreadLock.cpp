// ThreadLock: a critical section on Windows; the native build of the text logic uses std::mutex.
#include "ThreadLock.h"

#ifdef _WIN32

#include <windows.h>

struct ThreadLock::System {
    System() { InitializeCriticalSection(&section); }
    ~System() { DeleteCriticalSection(&section); }
    CRITICAL_SECTION section;
};

void ThreadLock::lock()
{
    EnterCriticalSection(&m_system->section);
}

void ThreadLock::unlock()
{
    LeaveCriticalSection(&m_system->section);
}

#else

#include <mutex>

struct ThreadLock::System {
    std::mutex mutex;
};

void ThreadLock::lock()
{
    m_system->mutex.lock();
}

void ThreadLock::unlock()
{
    m_system->mutex.unlock();
}

#endif

ThreadLock::ThreadLock() : m_system(new System)
{
}

ThreadLock::~ThreadLock() = default;
