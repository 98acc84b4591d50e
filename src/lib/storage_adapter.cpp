#include "lib/storage_adapter.hpp"

#include "base/freed_memory.hpp"
#include "lib/window_control.hpp"
#include "storage/storage_commands.hpp"
#include "storage/storage_response.hpp"

namespace quillmet {

LibraryStorage::LibraryStorage(storage::StorageState state, storage::Launcher launcher)
    : m_state(std::move(state)), m_launcher(std::move(launcher)) {}

std::string LibraryStorage::load_response_json() {
    return storage::storage_response_text(storage::get_storage_data(m_state));
}

std::string LibraryStorage::save_response_json(storage::SaveRequest request, SaveReply reply) {
    return storage::storage_response_text(storage::save_storage_request(
        m_state, std::move(request),
        reply == SaveReply::with_document ? storage::SaveAnswer::with_document
                                          : storage::SaveAnswer::without_document));
}

void LibraryStorage::start_preload() {
    if (m_preload.joinable()) return;
    // The answer is dropped: what stays is the cached document. Reading a
    // long history leaves freed buffers of its size behind (the file's bytes,
    // the texts' growth), which the allocator would otherwise keep for good.
    m_preload = std::jthread([this] {
        (void)storage::get_storage_data(m_state);
        give_back_freed_memory();
    });
}

Result<std::filesystem::path> LibraryStorage::data_folder() {
    return storage::storage_data_dir(m_state);
}

Result<void> LibraryStorage::open_data_folder() {
    // The command has already refused every window but main.
    return storage::open_data_folder(main_window_label, m_state, m_launcher);
}

bool LibraryStorage::tray_setting_enabled(TraySetting setting) {
    return storage::tray_setting_enabled(m_state, setting == TraySetting::minimize_to_tray
                                                      ? storage::TraySetting::minimize_to_tray
                                                      : storage::TraySetting::close_to_tray);
}

StorageOpener library_storage_opener(storage::Launcher launcher, DocumentPreload preload) {
    return [launcher = std::move(launcher), preload](
               const storage::DataFolderPlan& plan) -> Result<std::unique_ptr<StorageService>> {
        auto state = storage::init_storage(plan);
        if (!state) {
            return std::unexpected(state.error());
        }
        auto storage = std::make_unique<LibraryStorage>(std::move(*state), launcher);
        if (preload == DocumentPreload::at_open) storage->start_preload();
        return storage;
    };
}

}  // namespace quillmet
