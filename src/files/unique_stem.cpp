#include "files/unique_stem.hpp"

#include <unistd.h>

#include <chrono>

namespace quillmet::files {

std::string unique_stem() {
    auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // A clock set before 1970 counts as 0 rather than as a negative stem.
    unsigned long long nanoseconds =
        since_epoch < 0 ? 0ULL : static_cast<unsigned long long>(since_epoch);
    return std::to_string(::getpid()) + "-" + std::to_string(nanoseconds);
}

}  // namespace quillmet::files
