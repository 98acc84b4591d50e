#pragma once

#include "shell/shell_texts.hpp"

namespace quillmet::config {

// Quillmet's words for everything the shell says, in Spanish.
const shell::ShellTexts& shell_texts();

}  // namespace quillmet::config
