#pragma once

// Whether the views can draw through a GPU, decided once at start-up: a
// cheap look at the X display's extensions before GTK opens it, then the GL
// renderer's own name once GTK runs.
namespace quillmet::shell::gtk {

// False when the X display offers no way to a GPU (DRI2, DRI3, NVIDIA's GLX):
// only software GL is there. Asked before GTK opens the display.
bool display_may_render_in_hardware();

// True when the GL renderer is a software one, or there is no GL at all.
// Needs GTK running.
bool renderer_is_software(bool display_may_render_in_hardware);

}  // namespace quillmet::shell::gtk
