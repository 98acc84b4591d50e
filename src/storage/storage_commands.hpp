#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "storage/storage_response.hpp"
#include "storage/storage_state.hpp"

namespace quillmet::storage {

inline constexpr std::string_view save_not_object_text =
    "Los datos a guardar no son un objeto JSON";
inline constexpr std::string_view save_too_deep_text =
    "Los datos a guardar anidan más de 128 niveles";

// The load: the cached document, or the data file (migrated to schema 2 after
// a backup copy when older), else the backup, else the built-in document,
// which is then written. Never fails as a call: problems come back with
// `success` false and the text in `error`.
StorageResponse get_storage_data(StorageState& state);

// Whether a save's answer carries the stored document. A caller that never
// reads it (the running timer's heartbeat) is spared megabytes of text.
enum class SaveAnswer { with_document, without_document };

// Begins the answer's `unconfirmed` text, before the system's reason.
inline constexpr std::string_view unconfirmed_prefix =
    "Los datos se guardaron, pero no se pudo confirmar que el disco los conserve: ";

inline constexpr std::string_view stale_changes_text =
    "Los cambios no parten de los datos guardados";

// The save: applies the request's changes to the record lists they name and
// merges `data` (an object, whole or partial document) into the current
// document, stores it with schema 2 through the backup copy and the atomic
// replace, and answers with the whole stored document (or, when asked, with
// the outcome alone: no `data`, the rest as usual) and the lists' revisions.
// All or nothing until the data file's rename: a refused or failed save
// leaves the document held and the files as they were. After the rename the
// file is the truth: the document written is held and the save succeeds,
// with `unconfirmed` set when what followed (the folder flush) failed. Refused: a list both in
// `data` and in the changes; a change or revision for a member that is no record list; a change
// whose revision is empty or starts as the host's do ("h") (a list sent whole with such a name is
// stored under a fresh name of the host's); records nested too deep; a change whose base is not the
// revision held (the answer's `staleChanges` names every such list); a step that does not fit the
// list.
StorageResponse save_storage_request(StorageState& state, SaveRequest request,
                                     SaveAnswer answer_with = SaveAnswer::with_document);

// A save of `data` alone.
StorageResponse save_storage_data(StorageState& state, nlohmann::json data,
                                  SaveAnswer answer_with = SaveAnswer::with_document);

enum class TraySetting { minimize_to_tray, close_to_tray };

// Whether minimizing or closing the main window hides it to the tray: only
// the stored boolean false says no; an absent or odd value, a failed load or
// a poisoned lock say yes. Runs the load under the storage lock.
bool tray_setting_enabled(StorageState& state, TraySetting setting);

}  // namespace quillmet::storage
