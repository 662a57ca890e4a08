// STUB: inert until the block-pixel engine is built. Replace this file.
#include <cstring>

#include "core/state.h"
#include "tools/block_engine.h"

BlockEngine engine;

static void reset_engine() { std::memset(&engine, 0, sizeof engine); }
ZEB_REGISTER_RESET(reset_engine);

void set_draw_mode(int mode, std::uint8_t) { engine.draw_mode = static_cast<std::int16_t>(mode); }
void build_block_lookup() {}
void flush_pixels() {}
