#include "shell/desktop.hpp"

#include <glib.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace quillmet::shell {
namespace {

gboolean run_task(gpointer data) {
    auto* task = static_cast<std::function<void()>*>(data);
    try {
        (*task)();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Quillmet: una tarea del hilo principal falló: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Quillmet: una tarea del hilo principal falló\n");
    }
    return G_SOURCE_REMOVE;
}

void free_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void run_on_main_thread(std::function<void()> task) {
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task, owned.release(), free_task);
}

}  // namespace quillmet::shell
