#include "storage/open_data_folder.hpp"

namespace quillmet::storage {

Result<void> open_data_folder(std::string_view calling_window_label, StorageState& state,
                              const Launcher& launch) {
    if (calling_window_label != "main") {
        return fail(std::string(main_window_only_text));
    }
    // The lock is held only while the path is copied, not while the program
    // starts.
    Result<std::filesystem::path> folder = storage_data_dir(state);
    if (!folder) {
        return std::unexpected(folder.error());
    }
    if (Result<void> started = launch({"xdg-open", folder->string()}); !started) {
        return fail(std::string(open_folder_failed_prefix) + started.error().message);
    }
    return {};
}

}  // namespace quillmet::storage
