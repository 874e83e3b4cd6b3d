#pragma once

#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace orl::test {

// Builds an object in storage filled with a pattern, as memory a running program has used before:
// a member read before its constructor sets it then holds an address nothing owns, where a fresh
// test process often happens to offer zeros or a stale valid pointer and so hides the fault.
template <typename T> struct UsedStorageDelete {
    void operator()(T *object) const
    {
        object->~T();
        ::operator delete(static_cast<void *>(object), std::align_val_t(alignof(T)));
    }
};

template <typename T> using UsedStoragePtr = std::unique_ptr<T, UsedStorageDelete<T>>;

template <typename T, typename... Args> UsedStoragePtr<T> constructInUsedStorage(Args &&...args)
{
    void *storage = ::operator new(sizeof(T), std::align_val_t(alignof(T)));
    std::memset(storage, 0xA5, sizeof(T));
    try {
        return UsedStoragePtr<T>(new (storage) T(std::forward<Args>(args)...));
    } catch (...) {
        ::operator delete(storage, std::align_val_t(alignof(T)));
        throw;
    }
}

} // namespace orl::test
