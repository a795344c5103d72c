// Completes the loaded geometry: normals and grid texture coordinates,
// object-relative vertices, bounding boxes and the morph copies.
#pragma once

#include "core/failure.h"
#include "scene/model.h"

namespace tk {

void compute_normals(SceneModel& scene);
void compute_face_normals(SceneObject& object);
void subtract_pivots(SceneModel& scene);
void compute_bounding_boxes(SceneModel& scene);
// A hidden copy of every morphing object, the shape its own morph keys
// name.  Memory when a copy's arrays cannot be had or the table is full.
Failure create_morph_bases(SceneModel& scene);

}  // namespace tk
