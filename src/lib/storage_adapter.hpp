#pragma once

#include "lib/setup.hpp"
#include "lib/storage_service.hpp"
#include "storage/open_data_folder.hpp"
#include "storage/storage_state.hpp"

namespace quillmet {

// The storage service over the storage library: the commands' bodies, the
// data folder, and the settings read through the same load.
class LibraryStorage : public StorageService {
  public:
    LibraryStorage(storage::StorageState state, storage::Launcher launcher);

    std::string load_response_json() override;
    std::string save_response_json(const nlohmann::json& data, SaveReply reply) override;
    Result<std::filesystem::path> data_folder() override;
    Result<void> open_data_folder() override;
    bool tray_setting_enabled(TraySetting setting) override;

  private:
    storage::StorageState m_state;
    storage::Launcher m_launcher;
};

// Chooses the data folder with the storage's write test and wraps the state.
StorageOpener library_storage_opener(storage::Launcher launcher);

}  // namespace quillmet
