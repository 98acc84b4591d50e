/*
 * Builds the page's error text, "<message> (os error N)", from an errno number or an error code.
 */
#include "base/system_error_text.hpp"

namespace quillmet {

std::string system_error_text(int error_number) {
    return system_error_text(std::error_code(error_number, std::system_category()));
}

std::string system_error_text(const std::error_code& error) {
    return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

}  // namespace quillmet
