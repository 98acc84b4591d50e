#include "base/huge_pages.hpp"

#include <sys/mman.h>

namespace quillmet {

std::optional<AddressSpan> whole_huge_pages_in(std::uintptr_t address, std::size_t size) {
    constexpr std::uintptr_t mask = huge_page_size - 1;
    if (address > UINTPTR_MAX - size || address > UINTPTR_MAX - mask) {
        return std::nullopt;
    }
    std::uintptr_t begin = (address + mask) & ~mask;
    std::uintptr_t end = (address + size) & ~mask;
    if (end <= begin) {
        return std::nullopt;
    }
    return AddressSpan{begin, static_cast<std::size_t>(end - begin)};
}

void advise_huge_pages(void* block, std::size_t size) {
    if (block == nullptr || size < huge_page_block_min) {
        return;
    }
    if (std::optional<AddressSpan> span =
            whole_huge_pages_in(reinterpret_cast<std::uintptr_t>(block), size)) {
        // Refused only where the kernel has no such pages; the block is
        // then used as it is.
        (void)::madvise(reinterpret_cast<void*>(span->begin), span->size, MADV_HUGEPAGE);
    }
}

}  // namespace quillmet
