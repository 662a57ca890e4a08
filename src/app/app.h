// The program: command line, choice of front end, the editor run.
#pragma once

// Runs zeb with the given arguments and returns the exit status. Module state
// is reset first, so a test may call it more than once.
int zeb_main(int argc, char** argv);
