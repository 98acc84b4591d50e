#pragma once

#include <span>

namespace quillmet::shell {

// The application icon (256 × 256 PNG), embedded at build time from
// resources/icons; empty when the build found none.
std::span<const unsigned char> embedded_window_icon();

// The same icon drawn at the small sizes panels and title bars show (16, 22,
// 24, 32 and 48 px PNGs): scaled down from the large one, its thin lines
// would blur away.
std::span<const std::span<const unsigned char>> embedded_small_icons();

}  // namespace quillmet::shell
