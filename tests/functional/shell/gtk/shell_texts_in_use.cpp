// The shell's tests read the program's own words: the table the program
// hands the shell at start-up, given here before any test runs.
#include "config/shell_texts.hpp"

namespace quillmet {
namespace {

const bool texts_given = [] {
    shell::use_shell_texts(config::shell_texts());
    return true;
}();

}  // namespace
}  // namespace quillmet
