// What the programs do around their entry point: a fatal end unwinds to
// here with its exit status.
#pragma once

#include <functional>
#include <new>

#include "core/program_exit.h"
#include "engine/engine.h"
#include "engine/exit_report.h"

namespace tk {

inline int run_program_body(Engine& engine, const std::function<void()>& body) {
  try {
    body();
    return 0;
  } catch (const ProgramExit& e) {
    return e.status;
  } catch (const std::bad_alloc&) {
    // The runtime's own allocations fail like the engine's requests: back
    // to text mode, the memory message, status 0.
    try {
      engine_exit(engine, 1);
    } catch (const ProgramExit& e) {
      return e.status;
    }
  }
}

inline int run_program(Engine& engine, const std::function<void()>& body) {
  const int status = run_program_body(engine, body);
  engine.platform.text().end_output();
  return status;
}

}  // namespace tk
