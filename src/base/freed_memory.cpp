/*
 * Trims the heap through malloc_trim, keeping no extra padding.
 */
#include "base/freed_memory.hpp"

#include <malloc.h>

namespace quillmet {

void give_back_freed_memory() { ::malloc_trim(0); }

}  // namespace quillmet
