// The help viewer: the help file beside the program, scrolled with the pointer.
#pragma once

void help_command();
