// How the C library's allocator gives freed memory back to the kernel. Process-wide: a program calls it
// once at start, before its threads run.
#pragma once

namespace zantel_lib::platform::memory {

// Keeps freed blocks of up to a few MiB in the process for the next request instead of unmapping or
// trimming them at once. By default a block from 128 KiB up gets a mapping of its own and the heap top
// is trimmed as it frees, so a request that builds and drops a list of a few hundred rows (an MCP call,
// a page's command) pays for the kernel to unmap that memory and fault it in again on every call.
// Larger blocks (a whole backup document) still come and go as mappings.
void keep_freed_memory();

}  // namespace zantel_lib::platform::memory
