#pragma once

#include <string>
#include <system_error>

namespace quillmet {

// The operating system's text for an error, as the page shows it:
// "<message> (os error N)".
std::string system_error_text(int error_number);
std::string system_error_text(const std::error_code& error);

}  // namespace quillmet
