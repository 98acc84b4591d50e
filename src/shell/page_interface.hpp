#pragma once

#include "base/result.hpp"
#include "shell/app_context.hpp"

namespace quillmet::shell {

// Whether the program's page names can be used as they are: the scheme in
// lower case (a letter, then letters, digits, '+', '-', '.'), as addresses
// come back from the engine; the handler, the event function and the globals
// plain script names (a letter, '_' or '$', then also digits), since they are
// written into scripts. The error names the first field that fails.
Result<void> check_page_interface(const PageInterface& page);

}  // namespace quillmet::shell
