#pragma once

namespace quillmet {

// Builds the application from the compiled-in configuration and runs its event
// loop; returns the process's exit code (0, or 101 for a fatal start-up failure).
int run(int argc, char** argv);

}  // namespace quillmet
