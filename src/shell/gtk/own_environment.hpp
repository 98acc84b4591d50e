#pragma once

#include <glib.h>

namespace quillmet::shell::gtk {

// Settings this process hands the libraries it runs on through the
// environment (some WebKit and GDK choices can be made nowhere else). They are
// meant for this process and the web processes it starts, which inherit them;
// a program started for the user (a file manager, a browser that may itself
// be built on WebKit) gets the environment without them.
//
// Sets `name` unless the environment already has it: a value the user gave
// wins, and stays in what started programs get. Main thread only, before
// GTK and WebKit start.
void set_own_environment(const char* name, const char* value);

// The process's environment less the settings made by `set_own_environment`,
// for g_spawn_async; free with g_strfreev.
gchar** environment_for_started_programs();

}  // namespace quillmet::shell::gtk
