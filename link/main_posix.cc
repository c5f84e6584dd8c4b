/*
 * Hands the arguments unchanged to Main and returns its result.
 */
#include "link/app.h"

int main(int argc, char** argv) { return folderbeacon::link::Main(argc, argv); }
