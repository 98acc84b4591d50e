#pragma once

namespace quillmet {

// Hands the heap's free pages back to the system. The allocator keeps what
// is freed at the top of a heap for reuse; after a long history's texts
// (megabytes, made once) are dropped, that would otherwise stay with the
// process for good. Every place that drops such a buffer calls this, so
// there is one policy for when memory goes back.
void give_back_freed_memory();

}  // namespace quillmet
