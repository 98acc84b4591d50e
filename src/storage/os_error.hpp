#pragma once

#include <string>

namespace quillmet::storage {

// The operating system's text for an errno value as the page shows it:
// "<message> (os error N)".
std::string os_error_text(int error_number);

}  // namespace quillmet::storage
