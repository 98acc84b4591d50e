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

// Sets `name` for this process alone, until `end_process_only_environment`:
// for a library that reads its setting once, at its first use in this
// process, where the processes started later must not see it (they inherit
// the environment as it is when they start). A value the user gave wins and
// is left as it is. Main thread only, before GTK and WebKit start.
void set_process_only_environment(const char* name, const char* value);

// Takes out what `set_process_only_environment` set; call it once the
// libraries have read it and before any other process is started. Later
// calls do nothing.
void end_process_only_environment();

// The process's environment less the settings made by `set_own_environment`,
// for g_spawn_async; free with g_strfreev.
gchar** environment_for_started_programs();

}  // namespace quillmet::shell::gtk
