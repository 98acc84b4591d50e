#pragma once

#include <string_view>

namespace quillmet::shell {

// Whether an OpenGL renderer string names a software rasteriser (llvmpipe,
// softpipe, swrast), where compositing in the webview costs more CPU than it
// saves.
bool is_software_renderer(std::string_view renderer);

}  // namespace quillmet::shell
