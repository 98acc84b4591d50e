#include "lib/host_state.hpp"

namespace quillmet {

void request_exit(HostState& state, int exit_code) {
    state.monitor_thread.request_stop();
    if (state.blocker) {
        state.blocker->stop_flag->store(true);
    }
    state.host.exit_app(exit_code);
}

void shutdown_host(HostState& state) {
    if (state.blocker) {
        state.blocker->stop_flag->store(true);
    }
    state.monitor_thread.request_stop();
    state.monitor_thread.join();
}

}  // namespace quillmet
