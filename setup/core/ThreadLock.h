// ThreadLock: a lock one thread holds at a time, and ThreadLock::Holder, which holds it for a scope.
#pragma once

#include <memory>

class ThreadLock {
public:
    ThreadLock();
    ~ThreadLock();
    ThreadLock(const ThreadLock&) = delete;
    ThreadLock& operator=(const ThreadLock&) = delete;

    // Released however the scope is left, an exception included.
    class Holder {
    public:
        explicit Holder(ThreadLock& lock) : m_lock(lock) { m_lock.lock(); }
        ~Holder() { m_lock.unlock(); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

    private:
        ThreadLock& m_lock;
    };

private:
    void lock();
    void unlock();

    struct System;
    std::unique_ptr<System> m_system;
};
