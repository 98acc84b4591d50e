#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "storage/list_changes.hpp"

namespace quillmet {

enum class TraySetting { minimize_to_tray, close_to_tray };

// Whether a save answers with the whole stored document or without it.
enum class SaveReply { with_document, without_document };

// The document storage as the commands and window handlers use it. The
// storage library does the work; this seam lets the host's logic be tested
// without files and keeps the storage's state and commands out of the
// command table, which sees only the save's request, a plain value.
class StorageService {
  public:
    virtual ~StorageService() = default;

    // `get_storage_data`: the StorageResponse as compact JSON text, keys in
    // the response's own order. Storage problems come inside the response.
    virtual std::string load_response_json() = 0;
    // `save_storage_data` with the page's `data`, whatever JSON it is, and
    // the changes and revisions of its record lists; the answer leaves
    // `data` out when asked to.
    virtual std::string save_response_json(storage::SaveRequest request, SaveReply reply) = 0;
    // The chosen data folder (fails only when the storage lock is broken).
    virtual Result<std::filesystem::path> data_folder() = 0;
    // Shows the data folder in the file manager.
    virtual Result<void> open_data_folder() = 0;
    // Whether minimizing or closing hides the window to the tray, read
    // through the same load: only a stored JSON false says no; an absent or
    // odd value, or a failed load, says yes.
    virtual bool tray_setting_enabled(TraySetting setting) = 0;
};

}  // namespace quillmet
