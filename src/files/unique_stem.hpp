#pragma once

#include <string>

namespace quillmet::files {

// "<process id>-<nanoseconds since 1970>", read anew at every call, so two
// processes or two calls of one process do not pick the same file names.
std::string unique_stem();

}  // namespace quillmet::files
