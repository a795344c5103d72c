// Completes the loaded geometry: normals and grid texture coordinates,
// object-relative vertices, bounding boxes and the morph copies.
#pragma once

namespace tk {

struct Context;

void compute_normals(Context& ctx);
void compute_face_normals(Context& ctx, int object);
void subtract_pivots(Context& ctx);
void compute_bounding_boxes(Context& ctx);
void create_morph_bases(Context& ctx);

}  // namespace tk
