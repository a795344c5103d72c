// The engine's one way of ending the program: the run statistics after a
// scene played outside demo mode, or the message of an error code.  Every
// call ends in text mode with exit status 0.
#pragma once

namespace tk {

struct Context;

[[noreturn]] void engine_exit(Context& ctx, int code);

}  // namespace tk
