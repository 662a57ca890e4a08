// STUB: inert until Fill, Shade Select, Select, Attribute and Cursor Position
// are built. Replace this file.
#include <cstring>

#include "core/state.h"
#include "platform/mouse.h"
#include "tools/fill.h"
#include "tools/select.h"

ShadeState shade;
Selection selection;

static void reset_fill_state() {
  std::memset(&shade, 0, sizeof shade);
  selection = {-1, -1, -1, -1};
}
ZEB_REGISTER_RESET(reset_fill_state);

void fill_tool() { wait_release(); }
void shade_select_tool() { wait_release(); }
void clear_shade() { shade.shade_active = 0; }
void select_tool() { wait_release(); }
void attribute_tool() { wait_release(); }
void cursor_tool() { wait_release(); }
void mark_selection() {}
