#include <gtest/gtest.h>

#include "shell/embedded_assets.hpp"

// Asserts nothing; it passes once the test binary builds and links.
TEST(Build, LinksTheLibraries) {
    SUCCEED();
}
