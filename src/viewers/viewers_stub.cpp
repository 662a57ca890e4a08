// STUB: inert until the overview and the help viewer are built. Replace this file.
#include "viewers/help.h"
#include "viewers/overview.h"

void vga_view_command() {}
void help_command() {}
