#pragma once

namespace quillmet::shell {

// Which file dialog gave a path: one that opens a file (or picks a folder)
// or one that names a file to save.
enum class FileDialogKind { open, save };

}  // namespace quillmet::shell
