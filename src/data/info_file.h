// The scene information file: normals and colour tables saved by one run
// and read by later ones, as a raw little-endian concatenation.
#pragma once

namespace tk {

struct Context;

void write_info_file(Context& ctx);
void read_info_file(Context& ctx);

}  // namespace tk
