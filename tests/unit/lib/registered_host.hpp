#pragma once

#include <memory>

#include "fake_host.hpp"
#include "lib/host_state.hpp"
#include "temp_folder.hpp"

namespace quillmet::testing {

// A fake desktop whose host state has the storage and the window-bounds store
// registered, as the setup step leaves them; `storage` is the fake behind it.
struct RegisteredHost {
    TempFolder folder;
    FakeHost host;
    HostState state{host};
    FakeStorage* storage = nullptr;

    RegisteredHost() {
        auto owned = std::make_unique<FakeStorage>();
        storage = owned.get();
        state.storage = std::move(owned);
        state.bounds = WindowBoundsStore{folder / "window-bounds.json"};
    }
};

}  // namespace quillmet::testing
