// COM for one thread and the interface pointers it hands out.
#pragma once

#include "SystemHeaders.h"

#include <objbase.h>

#include "Handles.h"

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

template <typename Interface>
struct ComReferenceTraits {
    static Interface* invalid() { return nullptr; }
    static void close(Interface* pointer) { pointer->Release(); }
};

// Owns one reference to an interface and releases it at the end. Made from a pointer, it takes
// over a reference the caller already holds.
template <typename Interface>
class ComPtr : public UniqueHandleOf<Interface*, ComReferenceTraits<Interface>> {
public:
    using UniqueHandleOf<Interface*, ComReferenceTraits<Interface>>::UniqueHandleOf;

    Interface* operator->() const { return this->get(); }
    // For QueryInterface and CoCreateInstance, which take void**.
    void** putVoid() { return reinterpret_cast<void**>(this->put()); }
};

// A block an IMalloc handed out (a shell item list, say), given back to the same allocator at
// the end. The allocator must outlive the block; without one, the block is left alone.
template <typename Block>
class MallocBlock {
public:
    MallocBlock(IMalloc* allocator, Block* block) : m_allocator(allocator), m_block(block) {}
    ~MallocBlock()
    {
        if (m_allocator != nullptr && m_block != nullptr)
            m_allocator->Free(m_block);
    }
    MallocBlock(const MallocBlock&) = delete;
    MallocBlock& operator=(const MallocBlock&) = delete;

    Block* get() const { return m_block; }

private:
    IMalloc* m_allocator;
    Block* m_block;
};
