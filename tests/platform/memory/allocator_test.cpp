#include "platform/memory/allocator.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>

namespace zantel_lib::platform::memory {
namespace {

// A list of a few hundred rows is one block of this size: it must neither be mapped for itself nor
// trimmed away again when freed.
TEST(KeepFreedMemory, AMebibyteBlockComesFromTheHeapAndStaysThereWhenFreed) {
  keep_freed_memory();
  const auto before = mallinfo2();
  void* block = std::malloc(1 << 20);
  ASSERT_NE(block, nullptr);
  asm volatile("" : : "g"(block) : "memory");  // the block is used
  const auto held = mallinfo2();
  EXPECT_EQ(held.hblks, before.hblks) << "the block got a mapping of its own";
  std::free(block);
  const auto after = mallinfo2();
  EXPECT_GE(after.arena, held.arena) << "the heap was trimmed on free";
}

}  // namespace
}  // namespace zantel_lib::platform::memory
