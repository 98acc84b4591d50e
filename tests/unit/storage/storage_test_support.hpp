#pragma once

// The storage's tests use the file helpers and the fault-injecting file
// system of the shell's tests.
#include "unit/shell/file_test_support.hpp"

namespace quillmet::storage::testing {

using namespace shell::testing;

}  // namespace quillmet::storage::testing
