/*
 * Builds the context: the Engine base takes the platform, while seq and music start
 * default-constructed.
 */
#include "sequencer/context.h"

namespace tk {

Context::Context(Platform& p) : Engine(p) {}

Context::~Context() = default;

}  // namespace tk
