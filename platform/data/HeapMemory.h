#pragma once

#include <QtGlobal>

namespace data {

// Once at the start of a process: memory the heap frees stays at hand for the next use up to
// the sizes glibc's own thresholds reach after a large report (32 MB blocks from the heap, 64 MB
// free at its top). Left to start at 128 kB, every statement of a save that frees its journal
// gave the heap's top back and took it again, each page a fault of its own: a 200-line bill
// took twice the processor time.
void keepFreedMemoryAtHand();

// Gives the heap's free memory back to the system once a large content (bytes) was dropped, so
// that a closed report leaves the process its size before.
void releaseFreedMemory(qsizetype bytes);

}  // namespace data
