#pragma once

#include <string>
#include <vector>

#include "base/result.hpp"

namespace quillmet::shell::gtk {

// Starts the program named by the first argument (looked up on PATH) with the
// rest as its arguments, each passed as it is: no shell reads them, so blanks,
// quotes and `$(...)` in a folder name stay one argument. Returns once the
// program has started; it is not waited for, and it is reaped without a child
// watch. The error reads "<message> (os error N)" where the system gave a
// code, else the launcher's own message.
Result<void> launch_program(const std::vector<std::string>& arguments);

}  // namespace quillmet::shell::gtk
