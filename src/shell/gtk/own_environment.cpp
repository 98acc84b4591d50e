#include "shell/gtk/own_environment.hpp"

#include <string>
#include <vector>

namespace quillmet::shell::gtk {
namespace {

std::vector<std::string>& own_names() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

void set_own_environment(const char* name, const char* value) {
    if (g_getenv(name)) return;
    g_setenv(name, value, TRUE);
    own_names().emplace_back(name);
}

gchar** environment_for_started_programs() {
    gchar** environment = g_get_environ();
    for (const std::string& name : own_names()) {
        environment = g_environ_unsetenv(environment, name.c_str());
    }
    return environment;
}

}  // namespace quillmet::shell::gtk
