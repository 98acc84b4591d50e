#include "shell/desktop.hpp"
#include "shell/shell_texts.hpp"

#include <glib.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

namespace quillmet::shell {
namespace {

gboolean run_task(gpointer data) {
    auto* task = static_cast<std::move_only_function<void()>*>(data);
    try {
        (*task)();
    } catch (const std::exception& error) {
        const std::string line = fill(shell_texts().main_thread_task_failed, {error.what()});
        std::fprintf(stderr, "%s\n", line.c_str());
    } catch (...) {
        std::fprintf(stderr, "%s\n",
                     std::string(shell_texts().main_thread_task_failed_unknown).c_str());
    }
    return G_SOURCE_REMOVE;
}

void free_task(gpointer data) { delete static_cast<std::move_only_function<void()>*>(data); }

}  // namespace

void run_on_main_thread(std::move_only_function<void()> task) {
    auto owned = std::make_unique<std::move_only_function<void()>>(std::move(task));
    // Always queued on the main context, never run here: invoking on a
    // context that no thread owns (the loop has returned and the caller's
    // thread is being joined) would run the task on the calling thread.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_task, owned.release(), free_task);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

}  // namespace quillmet::shell
