#include "shell/gtk/autostart_module.hpp"
#include "shell/shell_texts.hpp"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include <glib.h>

#include "base/system_error_text.hpp"
#include "files/atomic_write.hpp"
#include "shell/autostart_entry.hpp"
#include "shell/permissions.hpp"

namespace quillmet::shell::gtk {
namespace {

std::filesystem::path default_folder() {
    // GLib reads $XDG_CONFIG_HOME and ignores a relative one, as the base
    // directory rules ask.
    return std::filesystem::path(g_get_user_config_dir()) / "autostart";
}

Result<std::filesystem::path> running_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return fail(system_error_text(error));
    // A binary replaced by an update while it runs reads as "<path> (deleted)";
    // the session should start the new one at the same place.
    constexpr std::string_view deleted = " (deleted)";
    std::string text = path.string();
    if (text.ends_with(deleted)) text.resize(text.size() - deleted.size());
    return std::filesystem::path(text);
}

}  // namespace

AutostartModule::AutostartModule(const AutostartEntry& entry,
                                 std::optional<std::filesystem::path> autostart_folder,
                                 std::optional<std::filesystem::path> executable)
    : m_entry(entry),
      m_folder(autostart_folder.value_or(default_folder())),
      m_executable(std::move(executable)) {}

std::filesystem::path AutostartModule::entry_path() const {
    return m_folder / std::string(m_entry.file_name);
}

Result<void> AutostartModule::enable() const {
    auto executable =
        m_executable ? Result<std::filesystem::path>(*m_executable) : running_executable();
    if (!executable) {
        return fail(fill(shell_texts().autostart_enable_failed, {executable.error().message}));
    }
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    if (error) {
        return fail(fill(shell_texts().autostart_enable_failed, {system_error_text(error)}));
    }
    auto written = files::atomic_write(files::system_file_operations(), entry_path(),
                                       autostart_entry_text(m_entry, executable->string()));
    if (!written) {
        return fail(fill(shell_texts().autostart_enable_failed, {written.error().message}));
    }
    return {};
}

Result<void> AutostartModule::disable() const {
    std::error_code error;
    std::filesystem::remove(entry_path(), error);
    if (error) {
        return fail(fill(shell_texts().autostart_disable_failed, {system_error_text(error)}));
    }
    return {};
}

Result<bool> AutostartModule::is_enabled() const {
    std::ifstream file(entry_path(), std::ios::binary);
    if (!file) {
        if (errno == ENOENT || errno == ENOTDIR) return false;
        return fail(fill(shell_texts().autostart_read_failed, {system_error_text(errno)}));
    }
    std::ostringstream text;
    text << file.rdbuf();
    return autostart_entry_enabled(text.str());
}

void AutostartModule::handle(std::string_view operation, const nlohmann::json&, ModuleCall call) {
    answer_guarded(call, [&] {
        if (operation == "enable" || operation == "disable") {
            auto done = operation == "enable" ? enable() : disable();
            if (done) {
                call.reply.value(nullptr);
            } else {
                call.reply.error(done.error().message);
            }
        } else if (operation == "is_enabled") {
            auto enabled = is_enabled();
            if (enabled) {
                call.reply.value(*enabled);
            } else {
                call.reply.error(enabled.error().message);
            }
        } else {
            call.reply.error(command_not_found("autostart:" + std::string(operation)).message);
        }
    });
}

}  // namespace quillmet::shell::gtk
