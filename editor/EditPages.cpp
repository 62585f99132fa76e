/*
 * Backs the editor's paged arrays with private anonymous mmap mappings, unmapped on free.
 * ReleaseEditPages and AdviseLargePages pass to madvise only the whole pages, or whole 2 MiB
 * blocks, inside a range, rounding its start up and its end down.
 */
#include "editor/EditPages.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

void* AllocateEditPages(size_t bytes)
{
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return pages;
}

void FreeEditPages(void* pages, size_t bytes)
{
    ::munmap(pages, bytes);
}

void ReleaseEditPages(void* pages, size_t bytes)
{
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, [0x1010, 0x4010) gives begin 0x2000 and end 0x4000, so partly covered
    // pages keep their bytes.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(pages) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(pages) + bytes) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void AdviseLargePages(void* memory, size_t bytes)
{
    constexpr uintptr_t large = uintptr_t { 1 } << 21;
    if (bytes < 2 * large)
        return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(memory) + large - 1) & ~(large - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + bytes) & ~(large - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

