#include "shell/gtk/own_environment.hpp"

#include <string>
#include <vector>

namespace quillmet::shell::gtk {
namespace {

std::vector<std::string>& own_names() {
    static std::vector<std::string> names;
    return names;
}

std::vector<std::string>& process_only_names() {
    static std::vector<std::string> names;
    return names;
}

// Sets `name` unless the user already gave it, and remembers it in `names`
// so that it can be taken out again.
void set_unless_given(std::vector<std::string>& names, const char* name, const char* value) {
    if (g_getenv(name)) return;
    g_setenv(name, value, TRUE);
    names.emplace_back(name);
}

}  // namespace

void set_process_only_environment(const char* name, const char* value) {
    set_unless_given(process_only_names(), name, value);
}

void end_process_only_environment() {
    // Other threads run by then (GLib's workers at least). glibc never frees
    // what the environment held, so one that reads it meanwhile finds the
    // setting or does not, and the libraries in question have read theirs.
    for (const std::string& name : process_only_names()) g_unsetenv(name.c_str());
    process_only_names().clear();
}

void set_own_environment(const char* name, const char* value) {
    set_unless_given(own_names(), name, value);
}

gchar** environment_for_started_programs() {
    gchar** environment = g_get_environ();
    for (const std::string& name : own_names()) {
        environment = g_environ_unsetenv(environment, name.c_str());
    }
    return environment;
}

}  // namespace quillmet::shell::gtk
