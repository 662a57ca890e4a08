// STUB: inert until the batch optimiser is built. Replace this file.
#include "files/optimiser.h"

void optimize_command() {}
