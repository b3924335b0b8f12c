// Big-page pixel memory on POSIX systems: mmap(2) and, on Linux,
// madvise(MADV_HUGEPAGE).

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#include "platform/big_page_memory.h"

namespace plorvane {

namespace {

#ifdef MADV_HUGEPAGE

std::size_t roundUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

// The length mapped for a block: whole small pages. The kernel backs only
// big pages that lie wholly inside the mapping, so the rest of a block past
// its last whole big page is faulted in small pages; rounding the block up
// to a big page would keep up to 2 MB more for a few milliseconds less.
std::size_t mappedLength(std::size_t bytes) {
    return roundUp(bytes, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
}

class BigPages final : public PixelMemory {
public:
    void* allocate(std::size_t bytes) override {
        if (bytes < kBigPageBytes) return ::operator new(bytes);
        const std::size_t length = mappedLength(bytes);
        // Map a big page more than needed and cut off both ends, so the block
        // starts on a big-page boundary.
        const std::size_t span = length + kBigPageBytes;
        void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = roundUp(start, kBigPageBytes);
        if (aligned > start) ::munmap(mapped, aligned - start);
        const std::size_t tail = start + span - (aligned + length);
        if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + length), tail);
        void* block = reinterpret_cast<void*>(aligned);
        // Only advice: where the kernel has big pages switched off, the block
        // is faulted in small pages as any other memory.
        ::madvise(block, length, MADV_HUGEPAGE);
        return block;
    }

    void release(void* block, std::size_t bytes) noexcept override {
        if (bytes < kBigPageBytes) {
            ::operator delete(block);
            return;
        }
        ::munmap(block, mappedLength(bytes));
    }

    // A mapping of its own comes zero-filled, page by page as it is touched.
    bool zeroFilled(std::size_t bytes) const noexcept override { return bytes >= kBigPageBytes; }
    // A big page would back 2 MB around the first pixel drawn in it.
    void drawnInPart(void* block, std::size_t bytes) noexcept override {
        if (bytes >= kBigPageBytes) ::madvise(block, mappedLength(bytes), MADV_NOHUGEPAGE);
    }
};

#endif

}  // namespace

PixelMemory& bigPagePixelMemory() {
#ifdef MADV_HUGEPAGE
    static BigPages pages;
    return pages;
#else
    return freeStorePixelMemory();
#endif
}

}  // namespace plorvane
