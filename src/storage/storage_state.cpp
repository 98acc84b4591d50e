/*
 * Holds one run's storage contents on the heap behind a mutex and a poisoned flag, and builds them
 * from either a given folder or the folder `choose_data_folder` picks; `storage_data_dir` reads
 * the folder back through `with_lock`.
 */
#include "storage/storage_state.hpp"

namespace quillmet::storage {

// A state made on a given folder leaves `data_folder` empty, so its answers carry no `dataFolder`.
StorageState::StorageState(std::filesystem::path data_dir, DataFolderKind kind,
                           FileOperations& files)
    : m_shared(std::make_unique<Shared>()) {
    m_shared->contents.data_dir = std::move(data_dir);
    m_shared->contents.is_fallback = kind == DataFolderKind::fallback;
    m_shared->contents.files = &files;
}

StorageState::StorageState(DataFolderChoice choice, FileOperations& files)
    : m_shared(std::make_unique<Shared>()) {
    m_shared->contents.data_dir = std::move(choice.folder);
    // Only the note's mode decides the fallback flag here.
    m_shared->contents.is_fallback = choice.note.mode == DataFolderMode::fallback;
    m_shared->contents.data_folder = std::move(choice.note);
    m_shared->contents.files = &files;
}

bool StorageState::is_poisoned() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->poisoned;
}

Result<StorageState> init_storage(const DataFolderPlan& plan, FileOperations& files) {
    Result<DataFolderChoice> choice = choose_data_folder(files, plan);
    if (!choice) {
        // The folder choice's error is passed on unchanged, and no state is made.
        return std::unexpected(choice.error());
    }
    return StorageState(std::move(*choice), files);
}

Result<std::filesystem::path> storage_data_dir(StorageState& state) {
    // The path is copied while the lock is held; an empty optional can only mean the lock is
    // poisoned.
    std::optional<std::filesystem::path> folder =
        state.with_lock([](StorageState::Contents& contents) { return contents.data_dir; });
    if (!folder) {
        return fail(std::string(poisoned_text));
    }
    return std::move(*folder);
}

}  // namespace quillmet::storage
