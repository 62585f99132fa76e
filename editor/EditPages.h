#pragma once
// Pages of memory of the editor's own, for the arrays that grow with the text: given back to the
// system when freed, holding memory only once written.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Throws std::bad_alloc when the system has no pages to give.
void* AllocateEditPages(size_t bytes);
void FreeEditPages(void* pages, size_t bytes);
// Gives the whole pages among [pages, pages + bytes) back to the system; they read as zeroes after.
void ReleaseEditPages(void* pages, size_t bytes);
// Memory written at once and in bulk (a wide copy of a long line, a long line's colour runs): in
// pages of 2 MiB where the system gives them, it costs a few faults in place of one every 4 KiB.
void AdviseLargePages(void* memory, size_t bytes);

// Gives arrays of a mebibyte and more pages of their own, and back to the system when freed: the
// C library would otherwise take the freed text of one big file as its cue to keep the next in its
// heap, so that every reload of the file left the process bigger.
template <typename T>
struct EditPageAllocator {
    using value_type = T;
    static constexpr size_t PagedBytes = size_t{ 1 } << 20;

    EditPageAllocator() = default;
    template <typename U>
    EditPageAllocator(const EditPageAllocator<U>&) {}
    T* allocate(size_t count)
    {
        if (count * sizeof(T) < PagedBytes)
            return std::allocator<T>().allocate(count);
        return static_cast<T*>(AllocateEditPages(count * sizeof(T)));
    }
    void deallocate(T* items, size_t count)
    {
        if (count * sizeof(T) < PagedBytes)
            std::allocator<T>().deallocate(items, count);
        else
            FreeEditPages(items, count * sizeof(T));
    }
    // Characters are left as the pages come: what a new array holds past the text is the gap,
    // never read, and pages never written cost no memory. Everything else starts as zeroes.
    template <typename U>
    void construct(U* item)
    {
        if constexpr (std::is_arithmetic_v<U>)
            ::new (static_cast<void*>(item)) U;
        else
            ::new (static_cast<void*>(item)) U();
    }
    template <typename U, typename... Args>
    void construct(U* item, Args&&... args)
    {
        ::new (static_cast<void*>(item)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const EditPageAllocator&, const EditPageAllocator&) { return true; }
};
// The arrays that grow with the text: one item a character or a line.
template <typename T>
using EditPagedVector = std::vector<T, EditPageAllocator<T>>;
