/*
 * Holds the process-wide choice of pixel memory source, an atomic pointer where null means the
 * free store. It also holds the free-store source itself, which wraps the global operator new and
 * delete.
 */
#include "drawing/pixel_memory.h"

#include <atomic>

namespace plorvane {

namespace {

class FreeStore final : public PixelMemory {
public:
    void* allocate(std::size_t bytes) override { return ::operator new(bytes); }
    void release(void* block, std::size_t) noexcept override { ::operator delete(block); }
};

std::atomic<PixelMemory*> chosenSource{nullptr};

}  // namespace

PixelMemory& freeStorePixelMemory() {
    static FreeStore store;
    return store;
}

void usePixelMemory(PixelMemory* source) { chosenSource.store(source); }

PixelMemory& currentPixelMemory() {
    PixelMemory* source = chosenSource.load();
    return source ? *source : freeStorePixelMemory();
}

}  // namespace plorvane
