#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillmet::storage {

// The document's record lists: the members a save may carry as changes,
// and whose revisions the answers name.
inline constexpr std::string_view record_list_keys[] = {"projects", "tasks", "sessions", "presets"};

inline bool is_record_list_key(std::string_view key) {
    for (std::string_view list : record_list_keys) {
        if (list == key) {
            return true;
        }
    }
    return false;
}

// One step from a list to the next. `removed`: the positions, in the list
// before the step, of the elements left out, strictly ascending. `added`: the
// positions, in the list after it, of the records put in, strictly
// ascending, each with its record (any value). The elements kept keep their
// order and take the places not given to added ones, so the list after the
// step has `before - removed.size() + added.size()` elements. An edit is
// `removed {p}, added {{p, record}}`; a record in front, `added {{0, record}}`.
struct ListStep {
    std::vector<std::size_t> removed;
    std::vector<std::pair<std::size_t, nlohmann::json>> added;
};

// What a save does to one held list: its steps, applied in order to the list
// whose revision is `base`, after which the list's revision is `revision`.
struct ListChange {
    std::string base;
    std::string revision;
    std::vector<ListStep> steps;
};

using ListChanges = std::map<std::string, ListChange, std::less<>>;
// A list's revision by the list's key.
using ListRevisions = std::map<std::string, std::string, std::less<>>;

// The save as the page sends it: `data` laid over the document (see
// `save_storage_data`), the revisions the page names the whole lists in
// `data` by, and the changes to the lists it does not send whole.
struct SaveRequest {
    nlohmann::json data;
    ListRevisions revisions;
    ListChanges changes;
};

}  // namespace quillmet::storage
