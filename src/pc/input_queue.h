// The way input from a real front end (the window, the terminal) reaches the
// machine. A front end delivers events as they come, in whatever batches its
// system gives them: a press and its release in one terminal read or one
// window event batch. The program, like a DOS program, only looks at the
// mouse driver's button state and the key-down table when it polls, so two
// transitions between polls would cancel out unseen. The queue hands the
// machine at most one button or key-down-table transition at a time: after
// one, what follows waits until the program has seen it.
//
// Seen means: after a button change, the mouse was read and
// CLICK_QUERIES queries went by (both polls of a main-loop pass saw the
// press); after a new button down, PRESS_QUERIES queries, since the program
// answers a press with more polls before it acts on where it was made (the
// pointer is polled again as the screen is repainted before a tool starts,
// about a dozen queries): motion that came in the same batch must not move
// the pointer before the tool begins there; after a key under a replacement
// keyboard handler, KEY_QUERIES
// queries. Never more than HOLD_LIMIT queries more, so that a program that
// does not poll the mouse (a message box waiting for a key) still gets its
// input. Key words into the BIOS buffer, motion and positions never wait
// for themselves: they only keep their place behind a transition. A button
// change right after a position waits for one mouse read, so that the
// program sees where the pointer went before the button changes there.
//
// The scripted front end calls the pc::event_* functions directly instead:
// a script says exactly what each query finds.
#pragma once
#include <cstdint>

namespace pc {

constexpr int CLICK_QUERIES = 8;
constexpr int PRESS_QUERIES = 32;
constexpr int KEY_QUERIES = 4;
constexpr int HOLD_LIMIT = 32;

void queue_key_press(std::uint8_t scan, std::uint16_t word, bool extended = false);
void queue_key_release(std::uint8_t scan, bool extended = false);
void queue_mouse_position(int x, int y);  // 0..639, 0..399
void queue_mouse_buttons(std::uint16_t buttons);
// Wheel turns: negative away from the user (the view moves up).
void queue_mouse_wheel(int steps);
void queue_close_request();

// Hands the machine every waiting event that is due now (FrontEnd::pump
// calls it around deliver()).
void release_input();
// True while events wait behind a transition the program has not seen.
bool input_waiting();

// Empties the queue (pc::reset calls it).
void reset_input_queue();

}  // namespace pc
