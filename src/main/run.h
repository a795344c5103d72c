// What both programs do around their entry point: a fatal end unwinds to
// here with its exit status.
#pragma once

#include <functional>
#include <new>

#include "engine/context.h"
#include "engine/program_exit.h"

namespace tk {

inline int run_program(Context& ctx, const std::function<void()>& body) {
  try {
    body();
    return 0;
  } catch (const ProgramExit& e) {
    return e.status;
  } catch (const std::bad_alloc&) {
    print(ctx, "\nErreur : Pas assez de m\202moire :(");
    return 0;
  }
}

}  // namespace tk
