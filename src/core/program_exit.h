// The one way the program ends early: the engine prints its text and
// throws this; main catches it and returns the status.
#pragma once

namespace tk {

struct ProgramExit {
  int status;
};

[[noreturn]] inline void end_program(int status) { throw ProgramExit{status}; }

}  // namespace tk
