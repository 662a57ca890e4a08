// Draw, Line and Box tools.
#pragma once

void draw_tool();
void line_tool();
void box_tool();
