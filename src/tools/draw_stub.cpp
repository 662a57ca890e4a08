// STUB: inert until Draw, Line and Box are built. Replace this file.
#include "platform/mouse.h"
#include "tools/draw.h"

void draw_tool() { wait_release(); }
void line_tool() { wait_release(); }
void box_tool() { wait_release(); }
