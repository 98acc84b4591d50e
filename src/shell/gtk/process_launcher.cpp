#include "shell/gtk/process_launcher.hpp"

#include "shell/gtk/own_environment.hpp"

#include <glib.h>

#include <cerrno>
#include <memory>

#include "base/system_error_text.hpp"

namespace quillmet::shell::gtk {
namespace {

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPointer = std::unique_ptr<GError, ErrorFree>;

// The errno that a start failure stands for, so the page sees the same kind
// of text as for every other system error; 0 when there is none.
int errno_of_spawn_error(int code) {
    switch (code) {
        case G_SPAWN_ERROR_FORK:
        case G_SPAWN_ERROR_NOMEM:
            return ENOMEM;
        case G_SPAWN_ERROR_CHDIR:
        case G_SPAWN_ERROR_NOENT:
            return ENOENT;
        case G_SPAWN_ERROR_ACCES:
            return EACCES;
        case G_SPAWN_ERROR_PERM:
            return EPERM;
        case G_SPAWN_ERROR_TOO_BIG:
            return E2BIG;
        case G_SPAWN_ERROR_NOEXEC:
            return ENOEXEC;
        case G_SPAWN_ERROR_NAMETOOLONG:
            return ENAMETOOLONG;
        case G_SPAWN_ERROR_NOTDIR:
            return ENOTDIR;
        case G_SPAWN_ERROR_LOOP:
            return ELOOP;
        case G_SPAWN_ERROR_TXTBUSY:
            return ETXTBSY;
        case G_SPAWN_ERROR_IO:
            return EIO;
        case G_SPAWN_ERROR_NFILE:
            return ENFILE;
        case G_SPAWN_ERROR_MFILE:
            return EMFILE;
        case G_SPAWN_ERROR_INVAL:
            return EINVAL;
        case G_SPAWN_ERROR_ISDIR:
            return EISDIR;
        case G_SPAWN_ERROR_LIBBAD:
            return ELIBBAD;
        default:
            return 0;
    }
}

}  // namespace

Result<void> launch_program(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front().empty()) {
        return fail(system_error_text(EINVAL));
    }
    std::vector<gchar*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<gchar*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the program through an
    // intermediate child that it waits for, so no zombie is left and no child
    // watch is needed. The standard streams are inherited, and the
    // environment less this process's own settings for its libraries.
    GError* raw_error = nullptr;
    gchar** environment = environment_for_started_programs();
    gboolean started = g_spawn_async(nullptr, argv.data(), environment, G_SPAWN_SEARCH_PATH,
                                     nullptr, nullptr, nullptr, &raw_error);
    g_strfreev(environment);
    ErrorPointer error(raw_error);
    if (started) {
        return {};
    }
    if (error && error->domain == G_SPAWN_ERROR) {
        if (int code = errno_of_spawn_error(error->code); code != 0) {
            return fail(system_error_text(code));
        }
    }
    return fail(error ? std::string(error->message) : system_error_text(EIO));
}

}  // namespace quillmet::shell::gtk
