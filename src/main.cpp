/*
 * Program entry: hands the command line to run and returns its status.
 */
#include "lib/gtk/app_run.hpp"

int main(int argc, char** argv) { return quillmet::run(argc, argv); }
