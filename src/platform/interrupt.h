// Ctrl+C, SIGTERM and SIGHUP.  The first one asks the program to end the
// way a key press does (the show, the engine and the set-up screen poll for
// it); a second one, whether or not the program has taken the first, puts
// the terminal back as it was found and ends the program at once.
#pragma once

namespace tk {

// Saves the terminal's state and takes the three signals.  Safe to call
// more than once.
void install_interrupt_handlers();
// True once a signal came that nothing has taken yet.
bool interrupt_pending();
// Takes the pending signal, as a key read takes a key.
bool take_interrupt();

// The set-up screen runs on the terminal's alternate screen with its cursor
// hidden; an end by a second signal must leave both.
void note_alternate_screen(bool active);

}  // namespace tk
