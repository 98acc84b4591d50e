#pragma once

// The storage's tests use the file helpers and the fault-injecting file
// system of the shell's tests.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "unit/files/file_test_support.hpp"

namespace quillmet::storage::testing {

using namespace files::testing;

// What the data file must hold for a document: the JSON library's own
// indented dump, which the storage's writer must match byte for byte.
inline std::string data_file_text(const nlohmann::json& document) {
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A small document with a running timer, as the timer saves' tests start
// from, and a save of that timer alone at a later heartbeat.
inline const std::string running_timer_document =
    R"({"schemaVersion": 2, "sessions": [{"id": "s1"}],
    "activeTimer": {"status": "running", "lastHeartbeat": 100}})";

inline nlohmann::json heartbeat(std::uint64_t at) {
    return {{"activeTimer", {{"status", "running"}, {"lastHeartbeat", at}}}};
}

}  // namespace quillmet::storage::testing
