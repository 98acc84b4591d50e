#pragma once

#include <string_view>

namespace quillmet::config {

// The package version: major, minor and patch, no pre-release or build part.
inline constexpr int version_major = 1;
inline constexpr int version_minor = 0;
inline constexpr int version_patch = 0;
inline constexpr std::string_view app_version = "1.0.0";

}  // namespace quillmet::config
