// The host and the page each build a new installation's document, and both
// are held to the same committed copy of it (default_document.json, which
// the page's renderer/model/defaults.test.ts reads too): a setting added or
// changed on one side only fails one of the two tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "storage/document.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;

TEST(SharedDefaultDocument, IsTheOneThePageStartsFrom) {
    const std::filesystem::path fixture =
        std::filesystem::path(__FILE__).parent_path() / "default_document.json";
    std::ifstream in(fixture);
    ASSERT_TRUE(in) << "cannot read " << fixture;
    const json shared = json::parse(in);
    // As text, so that a number of another kind (240.0 for 240) differs too.
    EXPECT_EQ(default_storage_data().dump(2), shared.dump(2));
}

}  // namespace
}  // namespace quillmet::storage
