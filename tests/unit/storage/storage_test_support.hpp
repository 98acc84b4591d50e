#pragma once

// The storage's tests use the file helpers and the fault-injecting file
// system of the shell's tests.
#include "unit/files/file_test_support.hpp"

namespace quillmet::storage::testing {

using namespace files::testing;

}  // namespace quillmet::storage::testing
