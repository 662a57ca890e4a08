#include "core/ice_colours.h"

#include "core/canvas.h"
#include "core/state.h"
#include "pc/machine.h"
#include "platform/console.h"
#include "ui/dialog.h"

IceColours ice;

static void reset_ice() { ice.on = false; }
ZEB_REGISTER_RESET(reset_ice);

void apply_ice_colours() {
  if (pc::machine.video_mode == 0x03) pc::bios_set_blink(!ice.on);
}

void draw_ice_indicator() {
  if (ice.on)
    put_cell(ICE_INDICATOR_CHAR, ATTR_ICE_INDICATOR, ICE_INDICATOR_COL, 0);
  else
    put_cell(0x20, ATTR_MENU_BAR, ICE_INDICATOR_COL, 0);
}

void set_ice_colours(bool on) {
  ice.on = on;
  apply_ice_colours();
  if (pc::machine.video_mode != 0x03) return;
  pause_pointer();
  draw_ice_indicator();
  resume_pointer();
}

// The key names itself on the screen, since the status line has room only
// for the sign that the mode is on.
void toggle_ice_command() {
  set_ice_colours(!ice.on);
  message_box(ice.on ? " iCE colours on: bit 7 is a bright background. Alt+I switches back. "
                     : " iCE colours off: bit 7 blinks. Alt+I switches to bright backgrounds. ");
}
