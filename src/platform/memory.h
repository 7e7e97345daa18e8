// The process's heap, as far as the program has a say in it.
#pragma once

namespace platform {

// Hands memory that the allocator keeps after a peak back to the system; a worker that ends after
// a load calls it, since the allocator keeps the freed memory of every thread's arena otherwise.
void ReturnFreedMemory();

}  // namespace platform
