#include "files/load_guard.h"

#include <cstring>

#include "core/canvas.h"
#include "core/state.h"
#include "files/rescue.h"
#include "pc/end_request.h"

namespace {

struct LoadGuard {
  bool had_changes;                  // before was saved: no file holds it
  bool interrupted;
  std::uint8_t before[CANVAS_BYTES];
};
LoadGuard guard;

void reset_load_guard() {
  guard.had_changes = false;
  guard.interrupted = false;
}
ZEB_REGISTER_RESET(reset_load_guard);

}  // namespace

void begin_guarded_load() {
  guard.interrupted = false;
  // Only an editor that ends by its hook can be cut short; a batch's load
  // needs no copy.
  guard.had_changes = pc::end_hook_set() && picture_unstored();
  if (guard.had_changes) std::memcpy(guard.before, canvas.canvas, CANVAS_BYTES);
}

bool load_interrupted() {
  if (pc::end_requested() != 0 && pc::end_hook_set()) guard.interrupted = true;
  return guard.interrupted;
}

void end_guarded_load() {
  if (!guard.interrupted) return;
  guard.interrupted = false;
  // The part loaded is in its file; what came before is no file's.
  if (guard.had_changes) std::memcpy(canvas.canvas, guard.before, CANVAS_BYTES);
  pc::check_end_request();
}
