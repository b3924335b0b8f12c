// Windows gives big pages only to programs holding the lock-pages privilege,
// so pixels come from the free store there.

#include "platform/big_page_memory.h"

namespace plorvane {

PixelMemory& bigPagePixelMemory() { return freeStorePixelMemory(); }

}  // namespace plorvane
