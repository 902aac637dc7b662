#pragma once

// Storage of the per-pixel arrays: a std::vector whose elements start as
// zero without being written. The memory comes zeroed from calloc (for arrays
// of this size fresh pages from the system, which cost nothing until they are
// first touched), and growing the vector default-initialises its elements,
// which for numbers writes nothing. So creating the window touches no page of
// the 17 MB, and an array that only the sorting path writes is never touched
// unless that path runs.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace sorrelby {

template <typename T>
struct ZeroPageAllocator {
    static_assert(std::is_arithmetic_v<T>, "the bytes of a zero must read as the value 0");
    using value_type = T;

    ZeroPageAllocator() = default;
    template <typename U>
    ZeroPageAllocator(const ZeroPageAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t n)
    {
        void *memory = std::calloc(n, sizeof(T));
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T *>(memory);
    }
    void deallocate(T *p, std::size_t) noexcept { std::free(p); }

    // Elements added without a value keep the zero bytes they were given.
    template <typename U>
    void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const ZeroPageAllocator<U> &) const noexcept
    {
        return true;
    }
};

template <typename T>
using PixelArray = std::vector<T, ZeroPageAllocator<T>>;

} // namespace sorrelby
