// The engine's one way of ending the program: the run statistics after a
// scene played outside demo mode, the message of an error code, or the
// message of what a reader reported.  Lower layers never print; the
// engine says here what they give back.
#pragma once

#include <string>

#include "core/failure.h"

namespace tk {

struct Engine;

// Ends in text mode with exit status 0: code 0 prints the statistics, 1
// the memory message, 2 bad parameters, 3 a file not found.
[[noreturn]] void engine_exit(Engine& engine, int code);

// The message and exit status of a reported failure.  A plain file that
// cannot be opened is "name : fichier introuvable" on a line of its own,
// with status 1; memory goes through engine_exit(1), a file not written
// through engine_exit(3).
[[noreturn]] void fail(Engine& engine, const Failure& failure);

// What is said where a read goes on past a plain file that cannot be
// opened: its name, at the end of the current line.
void say_missing(Engine& engine, const std::string& name);

}  // namespace tk
