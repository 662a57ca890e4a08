// STUB: inert until Draw, Line, Box and Undo are built. Replace this file.
#include "platform/mouse.h"
#include "tools/draw.h"
#include "tools/undo.h"

void draw_tool() { wait_release(); }
void line_tool() { wait_release(); }
void box_tool() { wait_release(); }
void take_undo_snapshot() {}
void undo_command() {}
