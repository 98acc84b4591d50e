/*
 * Manages the program's session autostart entry: enable writes the entry naming the executable,
 * disable removes it, and is_enabled reads it back. handle accepts only those three operation
 * names. It hands run to the file-work callback when one is given, and otherwise runs it at once
 * on the calling thread. Every failure comes back as a filled shell text, not an exception, and
 * run turns any thrown exception into the internal error text.
 */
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
#include "shell/desktop.hpp"
#include "shell/permissions.hpp"

namespace quillmet::shell::gtk {
namespace {

std::filesystem::path default_folder() {
    // GLib reads $XDG_CONFIG_HOME and ignores a relative one, as the base
    // directory rules ask.
    return std::filesystem::path(g_get_user_config_dir()) / "autostart";
}

// Reads the /proc/self/exe link; a read failure becomes the system error text, which enable then
// wraps in its own failure text.
Result<std::filesystem::path> running_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return fail(system_error_text(error));
    // A binary replaced by an update while it runs reads as "<path> (deleted)";
    // the session should start the new one at the same place.
    constexpr std::string_view deleted = " (deleted)";
    std::string text = path.string();
    // For example "/opt/tool/bin/app (deleted)" becomes "/opt/tool/bin/app"; a path without the
    // suffix comes back unchanged.
    if (text.ends_with(deleted)) text.resize(text.size() - deleted.size());
    return std::filesystem::path(text);
}

}  // namespace

AutostartModule::AutostartModule(const AutostartEntry& entry,
                                 std::optional<std::filesystem::path> autostart_folder,
                                 std::optional<std::filesystem::path> executable,
                                 FileWork file_work)
    : m_entry(entry),
      m_folder(autostart_folder.value_or(default_folder())),
      m_executable(std::move(executable)),
      m_file_work(std::move(file_work)) {}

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
    // Creates the folder and any missing parents; a folder that already exists is no error.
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
    // Removing an entry that does not exist reports no error, so disabling twice succeeds.
    std::filesystem::remove(entry_path(), error);
    if (error) {
        return fail(fill(shell_texts().autostart_disable_failed, {system_error_text(error)}));
    }
    return {};
}

Result<bool> AutostartModule::is_enabled() const {
    std::ifstream file(entry_path(), std::ios::binary);
    if (!file) {
        // A missing entry, or a path part that is not a folder, means not enabled rather than a
        // failure; any other open error is reported.
        if (errno == ENOENT || errno == ENOTDIR) return false;
        return fail(fill(shell_texts().autostart_read_failed, {system_error_text(errno)}));
    }
    std::ostringstream text;
    text << file.rdbuf();
    return autostart_entry_enabled(text.str());
}

void AutostartModule::handle(std::string_view operation, const nlohmann::json&, ModuleCall call) {
    if (operation != "enable" && operation != "disable" && operation != "is_enabled") {
        call.reply.error(command_not_found("autostart:" + std::string(operation)).message);
        return;
    }
    if (!m_file_work) {
        call.reply(run(operation));
        return;
    }
    // A copy of the module's settings goes with the work, so it needs nothing
    // of the module, and the reply comes back with the answer: it is only
    // ever answered, or dropped, on the main thread.
    m_file_work([module = *this, operation = std::string(operation),
                 reply = std::move(call.reply)]() mutable {
        Result<nlohmann::json> answer = module.run(operation);
        // After this move the outer task's reply holds nothing, so destroying that task on the
        // worker thread answers nothing. The inner task, run or dropped on the main thread, gives
        // the only answer.
        run_on_main_thread([reply = std::move(reply), answer = std::move(answer)]() mutable {
            reply(std::move(answer));
        });
    });
}

Result<nlohmann::json> AutostartModule::run(std::string_view operation) const {
    try {
        if (operation == "is_enabled") {
            auto enabled = is_enabled();
            if (!enabled) return std::unexpected(enabled.error());
            return nlohmann::json(*enabled);
        }
        // handle passes only the three known names, so any operation other than enable reaching
        // this line is disable.
        auto done = operation == "enable" ? enable() : disable();
        if (!done) return std::unexpected(done.error());
        return nlohmann::json(nullptr);
    } catch (const std::exception& error) {
        return fail(fill(shell_texts().internal_error, {error.what()}));
    }
}

}  // namespace quillmet::shell::gtk
