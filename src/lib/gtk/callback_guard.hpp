#pragma once

#include <cstdio>
#include <exception>
#include <string_view>

namespace quillmet::gtk {

// Runs the body of a GLib callback: nothing it throws may cross into GLib,
// so it is written to standard error instead.
template <typename Body>
void guarded(std::string_view what, Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Quillmet: %.*s: %s\n", static_cast<int>(what.size()), what.data(),
                     error.what());
    } catch (...) {
        std::fprintf(stderr, "Quillmet: %.*s\n", static_cast<int>(what.size()), what.data());
    }
}

}  // namespace quillmet::gtk
