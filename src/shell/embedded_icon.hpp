#pragma once

#include <span>

namespace quillmet::shell {

// The application icon (256 × 256 PNG), embedded at build time from
// resources/icons; empty when the build found none.
std::span<const unsigned char> embedded_window_icon();

}  // namespace quillmet::shell
