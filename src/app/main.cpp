/*
 * Hands the arguments to zeb_main and exits with its status.
 */
#include "app/app.h"

int main(int argc, char** argv) { return zeb_main(argc, argv); }
