/*
 * Passes argc and argv unchanged to Main, whose result becomes the exit status.
 */
#include "main/app.h"

int main(int argc, char** argv) { return folderbeacon::main::Main(argc, argv); }
