#include "lib/app_run.hpp"

// Start-up arrives with the desktop shell; until then the program does nothing.
int quillmet::run(int, char**) {
    return 0;
}
