#include "storage/storage_state.hpp"

#include "storage/data_folder.hpp"

namespace quillmet::storage {

StorageState::StorageState(std::filesystem::path data_dir, DataFolderKind kind,
                           FileOperations& files)
    : m_shared(std::make_unique<Shared>()) {
    m_shared->contents.data_dir = std::move(data_dir);
    m_shared->contents.is_fallback = kind == DataFolderKind::fallback;
    m_shared->contents.files = &files;
}

bool StorageState::is_poisoned() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->poisoned;
}

Result<StorageState> init_storage(std::filesystem::path primary, std::filesystem::path fallback,
                                  FileOperations& files) {
    // The primary folder's failure is not reported: the fallback flag in every
    // storage answer tells the page where the data went.
    if (check_folder_writable(files, primary)) {
        return StorageState(std::move(primary), DataFolderKind::primary, files);
    }
    if (Result<void> checked = check_folder_writable(files, fallback); !checked) {
        return std::unexpected(checked.error());
    }
    return StorageState(std::move(fallback), DataFolderKind::fallback, files);
}

Result<std::filesystem::path> storage_data_dir(StorageState& state) {
    std::optional<std::filesystem::path> folder =
        state.with_lock([](StorageState::Contents& contents) { return contents.data_dir; });
    if (!folder) {
        return fail(std::string(poisoned_text));
    }
    return std::move(*folder);
}

}  // namespace quillmet::storage
