/*
 * Checks the huge-page helpers: the arithmetic that trims a block to the whole huge pages it
 * holds, and that advising a real anonymous mapping marks only those pages, as read back from the
 * kernel's per-mapping flags.
 */
#include "base/huge_pages.hpp"

#include <sys/mman.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quillmet {
namespace {

// Kept as uintptr_t so the case addresses below are computed in pointer width, which the
// wrap-around case depends on.
constexpr std::uintptr_t page = huge_page_size;

TEST(HugePages, CoversOnlyTheWholeHugePagesOfABlock) {
    struct Case {
        std::uintptr_t address;
        std::size_t size;
        std::optional<std::pair<std::uintptr_t, std::size_t>> expected;
    };
    // The begin rounds up and the end rounds down to a page boundary; for example 4*page+1 plus
    // 4*page ends at 8*page+1, leaving 5*page to 8*page, three whole pages.
    const Case cases[] = {
        {4 * page, 4 * page, {{4 * page, 4 * page}}},            // aligned on both ends
        {4 * page + 1, 4 * page, {{5 * page, 3 * page}}},        // both ends cut in
        {4 * page - 16, 2 * page + 32, {{4 * page, 2 * page}}},  // one page, barely
        {4 * page + 16, 2 * page - 32, std::nullopt},            // across a boundary, none whole
        {4 * page, page - 1, std::nullopt},                      // smaller than one
        {4 * page, 0, std::nullopt},
        {UINTPTR_MAX - page, 4 * page, std::nullopt},  // would wrap around
    };
    for (const Case& c : cases) {
        std::optional<AddressSpan> span = whole_huge_pages_in(c.address, c.size);
        ASSERT_EQ(span.has_value(), c.expected.has_value()) << c.address << " + " << c.size;
        if (span) {
            EXPECT_EQ(span->begin, c.expected->first) << c.address << " + " << c.size;
            EXPECT_EQ(span->size, c.expected->second) << c.address << " + " << c.size;
        }
    }
}

// The flags the kernel shows for the mapping that holds `address`.
std::string mapping_flags(const void* address) {
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    // Set at each address-range header and held until the next one, so the VmFlags line returned
    // belongs to the mapping holding address; an empty string means no mapping matched.
    bool inside = false;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    while (std::getline(maps, line)) {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> begin >> dash >> end && dash == '-') {
            inside = begin <= at && at < end;
        } else if (inside && line.starts_with("VmFlags:")) {
            return line;
        }
    }
    return {};
}

TEST(HugePages, AdvisesALargeBlockAndLeavesASmallOneAlone) {
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) {
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    }
    const std::size_t size = 8 * page;
    void* mapping =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapping);
    const auto base = reinterpret_cast<std::uintptr_t>(mapping);
    // Distance from base up to the next huge-page boundary, zero when mmap returned an aligned
    // address.
    const std::size_t to_boundary = ((base + page - 1) & ~(page - 1)) - base;

    // Too small to be worth it, though it holds a whole huge page.
    advise_huge_pages(bytes + to_boundary, huge_page_block_min - 1);
    // " hg" is the smaps flag for a mapping advised to use huge pages.
    EXPECT_EQ(mapping_flags(bytes + to_boundary).find(" hg"), std::string::npos);

    advise_huge_pages(bytes + 1, size - 1);
    // When base is aligned, starting at bytes+1 cuts into the first page, so the first whole one
    // is a page further on.
    const unsigned char* first_whole = bytes + to_boundary + (to_boundary == 0 ? page : 0);
    EXPECT_NE(mapping_flags(first_whole).find(" hg"), std::string::npos);
    // The part before the first boundary keeps small pages.
    if (to_boundary > 0) {
        EXPECT_EQ(mapping_flags(bytes).find(" hg"), std::string::npos);
    }

    // Only checks that a null block is taken without a crash.
    advise_huge_pages(nullptr, size);  // nothing to advise
    ::munmap(mapping, size);
}

}  // namespace
}  // namespace quillmet
