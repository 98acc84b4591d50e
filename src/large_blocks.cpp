// The program's own operator new: the C library's allocator, as the default
// one is, with one addition. A block large enough to hold whole huge pages
// is advised to get them (base/huge_pages.hpp): reading and answering a long
// history touches some hundred megabytes of fresh memory, and with small
// pages the faults cost more than the parse itself. The delete operators
// free what this allocated, as the default ones do.
#include <cstdlib>
#include <new>

#include "base/huge_pages.hpp"

namespace {

void* allocate(std::size_t size) {
    if (size == 0) {
        size = 1;
    }
    while (true) {
        if (void* block = std::malloc(size)) {
            quillmet::advise_huge_pages(block, size);
            return block;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t /*size*/) noexcept { std::free(block); }
