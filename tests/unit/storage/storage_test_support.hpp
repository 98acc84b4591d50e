#pragma once

// The storage's tests use the file helpers and the fault-injecting file
// system of the shell's tests.
#include <nlohmann/json.hpp>

#include "unit/files/file_test_support.hpp"

namespace quillmet::storage::testing {

using namespace files::testing;

// What the data file must hold for a document: the JSON library's own
// indented dump, which the storage's writer must match byte for byte.
inline std::string data_file_text(const nlohmann::json& document) {
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quillmet::storage::testing
