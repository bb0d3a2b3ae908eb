/*
 * Tunes and trims glibc's heap; on other C libraries both calls do nothing.
 */
#include "platform/data/HeapMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace data {

void keepFreedMemoryAtHand() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

void releaseFreedMemory(qsizetype bytes) {
#ifdef __GLIBC__
    // Drops under 1 MB (1048576 bytes) skip the trim.
    if (bytes >= 1024 * 1024)
        malloc_trim(0);
#else
    Q_UNUSED(bytes);
#endif
}

}  // namespace data
