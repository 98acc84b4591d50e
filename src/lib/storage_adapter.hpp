#pragma once

#include <thread>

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
    std::string save_response_json(storage::SaveRequest request, SaveReply reply) override;
    Result<std::filesystem::path> data_folder() override;
    Result<void> open_data_folder() override;
    bool tray_setting_enabled(TraySetting setting) override;

    // Reads, checks and writes out the stored document on a thread of its
    // own, so that the page's first load finds it ready; a call that comes
    // first waits for it on the storage's lock and loses nothing.
    void start_preload();

  private:
    storage::StorageState m_state;
    storage::Launcher m_launcher;
    // Last, so that it is joined before the state it reads goes.
    std::jthread m_preload;
};

enum class DocumentPreload { on_first_call, at_open };

// Chooses the data folder with the storage's write test and wraps the state;
// with `at_open` the document is read at once, off the calling thread.
StorageOpener library_storage_opener(storage::Launcher launcher,
                                     DocumentPreload preload = DocumentPreload::on_first_call);

}  // namespace quillmet
