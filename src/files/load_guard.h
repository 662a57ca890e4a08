// What keeps a load bounded and stoppable: a file of any size (a sparse
// 20 GB one, 100 MB of cursor moves) ends its load at a bound no picture
// needs, and a signal that ends the program ends a load within a chunk.
#pragma once
#include <cstdint>

// No picture needs more than this much of a file: the load stops there.
constexpr std::int64_t LOAD_BOUND_BYTES = 64LL << 20;

// Called by a reader before it changes the Canvas: remembers the picture
// when no file holds it, should the load be cut short by the end.
void begin_guarded_load();
// Called between chunks: true when the program has been told to end (the
// load then stops reading).
bool load_interrupted();
// Called once the load is complete (its state cleaned up). After an
// interrupted load the picture from before it comes back if no file held
// it, so that the rescue saves it, and the end hook runs (it does not
// return).
void end_guarded_load();
