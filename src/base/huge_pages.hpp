#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillmet {

// The size of one transparent huge page on x86-64 and arm64.
inline constexpr std::size_t huge_page_size = std::size_t{2} << 20;

// Blocks from this size up are worth backing with huge pages: reading a long
// history allocates a few of tens of megabytes (the file's bytes, the
// parser's tape, the answer's text), and a fresh 4 KiB page costs one fault
// each, which is what most of such a read spends its time on. Smaller blocks
// are left to the allocator as they are.
inline constexpr std::size_t huge_page_block_min = 2 * huge_page_size;

// The part of a block [address, address + size) that whole huge pages cover:
// its first huge-page boundary to its last. Empty when no whole huge page
// fits.
struct AddressSpan {
    std::uintptr_t begin = 0;
    std::size_t size = 0;
};
std::optional<AddressSpan> whole_huge_pages_in(std::uintptr_t address, std::size_t size);

// Asks the kernel to back the block's whole huge pages with huge pages when
// it first touches them (madvise MADV_HUGEPAGE). Advice only: a kernel that
// has them turned off, or none free, keeps small pages, and nothing changes
// for the program but the speed.
void advise_huge_pages(void* block, std::size_t size);

}  // namespace quillmet
