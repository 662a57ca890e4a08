// Test support for the tools: a scripted run of the whole editor in which
// the test binds the button tools and prepares the picture after start-up.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/main_loop.h"
#include "support/run.h"

namespace test {

// Runs the editor on a script like test::play; `setup` runs after start-up,
// before the first pass of the main loop (bind tools, set current_attr,
// paint the Canvas). The screen is repainted after setup.
Ended play_tools(const std::string& script, const std::function<void()>& setup);

// Script text that presses button B on block pixel (px, py), lets the editor
// act, and releases.
std::string click_pixel(int px, int py, int buttons);
// Script text that puts the pointer on block pixel (px, py).
std::string to_pixel(int px, int py);
// Script text that puts the pointer on screen cell (col, row).
std::string to_cell(int col, int row);

// Fills Canvas cells [c0, c1] x [r0, r1] (Canvas rows) with ch and attr.
void fill_cells(int c0, int r0, int c1, int r1, std::uint8_t ch, std::uint8_t attr);

// Moves the pointer off the edit area so the screen can be read whole.
inline const char* const kPark = "to 300 392\npoll 10\n";

// Character and attribute of a Canvas cell (Canvas rows).
std::uint8_t ch_at(int col, int canvas_row);
std::uint8_t attr_at(int col, int canvas_row);

// How many block pixels the last flood walk visited.
int count_visited();

}  // namespace test
