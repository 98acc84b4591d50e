#pragma once

#include <string>

#include <gio/gio.h>

#include "base/result.hpp"

namespace quillmet::shell::gtk {

// Hands this launch to the instance of `identifier` that already runs on the
// session bus (its org.freedesktop.Application Activate) and waits for it to
// be taken, so a failed hand-over is not reported as success.
Result<void> activate_running_instance(GDBusConnection* bus, const std::string& identifier);

}  // namespace quillmet::shell::gtk
