#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

// Linked into a test program, this hands out every allocation filled with a pattern, as memory a
// long-running program has used before: a member read before its constructor set it (an event filter or a slot
// reached while the window is still being built) then holds an address nothing owns, and the test
// stops there instead of passing on the zeros a fresh process happens to hand out.
namespace {

void *patterned(std::size_t size, std::size_t alignment)
{
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
    void *p = alignment <= alignof(std::max_align_t) ? std::malloc(rounded) : std::aligned_alloc(alignment, rounded);
    if (!p)
        throw std::bad_alloc();
    std::memset(p, 0xA5, size);
    return p;
}

} // namespace

void *operator new(std::size_t size)
{
    return patterned(size, alignof(std::max_align_t));
}
void *operator new[](std::size_t size)
{
    return patterned(size, alignof(std::max_align_t));
}
void *operator new(std::size_t size, std::align_val_t alignment)
{
    return patterned(size, std::size_t(alignment));
}
void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return patterned(size, std::size_t(alignment));
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
