#pragma once
// Where the pixels of surfaces live. By default they come from the free
// store. A program can hand in another source once, before it makes its
// surfaces (the display modes take one that backs full-screen surfaces with
// big pages, which fault in far faster than thousands of small ones).
//
// A surface keeps the source it was made with and gives its memory back to
// it, so a source handed in later never sees memory it did not give out.

#include <cstddef>
#include <new>
#include <type_traits>

namespace plorvane {

class PixelMemory {
public:
    virtual ~PixelMemory() = default;
    // Memory for `bytes` bytes, aligned for any pixel type; throws
    // std::bad_alloc when there is none.
    virtual void* allocate(std::size_t bytes) = 0;
    // Gives back a block from allocate() with the same size.
    virtual void release(void* block, std::size_t bytes) noexcept = 0;
    // Whether a block of `bytes` bytes comes zero-filled, its pages taken
    // from the system only as they are first written.
    virtual bool zeroFilled(std::size_t /*bytes*/) const noexcept { return false; }
    // Advice on a zero-filled block of which only a small part will ever be
    // written: it is better backed page by page than in big pages.
    virtual void drawnInPart(void* /*block*/, std::size_t /*bytes*/) noexcept {}
};

// The free store.
PixelMemory& freeStorePixelMemory();

// The source that surfaces made from now on take; nullptr for the free
// store. The source must outlive every surface made with it.
void usePixelMemory(PixelMemory* source);
PixelMemory& currentPixelMemory();

// The allocator of a surface's pixel rows: it takes the current source when
// it is made and stays with it.
template <class T>
class PixelAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    PixelAllocator() noexcept : source_(&currentPixelMemory()) {}
    template <class U>
    PixelAllocator(const PixelAllocator<U>& other) noexcept : source_(other.source()) {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(source_->allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { source_->release(p, n * sizeof(T)); }
    // A pixel made without a value keeps what its memory holds: surfaces ask
    // for that only where they paint every pixel right after, or of blocks
    // that come zero-filled, so that a page nobody draws on is never written.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }

    PixelMemory* source() const noexcept { return source_; }

    template <class U>
    bool operator==(const PixelAllocator<U>& other) const noexcept {
        return source_ == other.source();
    }

private:
    PixelMemory* source_;
};

}  // namespace plorvane
