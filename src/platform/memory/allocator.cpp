#include "platform/memory/allocator.h"

#include <malloc.h>

namespace zantel_lib::platform::memory {

namespace {

// Blocks below this come from the heap; setting it also stops glibc from moving the thresholds itself.
constexpr int kMapThreshold = 8 << 20;
// The free memory a heap top may keep before it is trimmed: a few calls' worth per worker arena.
constexpr int kTrimThreshold = 32 << 20;

}  // namespace

void keep_freed_memory() {
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace zantel_lib::platform::memory
