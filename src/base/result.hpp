#pragma once

#include <expected>
#include <string>
#include <utility>

namespace quillmet {

// An error carries the sentence the user or the page sees, nothing more.
struct Error {
    std::string message;
};

template <typename T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected<Error>(Error{std::move(message)});
}

}  // namespace quillmet
