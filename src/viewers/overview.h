// The overview: the whole picture at once in the 320 x 200 256-colour mode.
#pragma once

void vga_view_command();
