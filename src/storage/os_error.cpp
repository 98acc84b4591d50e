/*
 * Turns an errno value into the system category's message followed by its number.
 */
#include "storage/os_error.hpp"

#include <system_error>

namespace quillmet::storage {

std::string os_error_text(int error_number) {
    // For errno 2 the result ends with " (os error 2)".
    return std::error_code(error_number, std::system_category()).message() + " (os error " +
           std::to_string(error_number) + ")";
}

}  // namespace quillmet::storage
