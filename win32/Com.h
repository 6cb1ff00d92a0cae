// COM for one thread and the interface pointers it hands out.
#pragma once

#include <winsock2.h>
#include <objbase.h>

#include <utility>

// CoInitialize on construction; CoUninitialize at the end when it succeeded (S_FALSE, already
// initialised, counts as success and must be balanced too).
class ComInitialization {
public:
    ComInitialization() : m_result(CoInitialize(nullptr)) {}
    ~ComInitialization()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComInitialization(const ComInitialization&) = delete;
    ComInitialization& operator=(const ComInitialization&) = delete;

    HRESULT result() const { return m_result; }

private:
    HRESULT m_result;
};

// Owns one reference to an interface and releases it at the end.
template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds.
    explicit ComPtr(Interface* pointer) : m_pointer(pointer) {}
    ~ComPtr() { reset(); }
    ComPtr(ComPtr&& other) noexcept : m_pointer(other.release()) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    Interface* get() const { return m_pointer; }
    Interface* operator->() const { return m_pointer; }
    bool valid() const { return m_pointer != nullptr; }
    Interface* release() { return std::exchange(m_pointer, nullptr); }
    void reset(Interface* pointer = nullptr)
    {
        if (m_pointer != nullptr)
            m_pointer->Release();
        m_pointer = pointer;
    }
    // For functions that return a new reference through a pointer.
    Interface** put()
    {
        reset();
        return &m_pointer;
    }
    // For QueryInterface and CoCreateInstance, which take void**.
    void** putVoid() { return reinterpret_cast<void**>(put()); }

private:
    Interface* m_pointer = nullptr;
};
