// Mesh builders for the show's scenes, in the 3DS file's axes (X right,
// Y forward, Z up).  Faces turn counter-clockwise seen from outside.
// Grids keep their vertices row by row, as grid-mapped materials expect.
#pragma once

#include <functional>
#include <string>

#include "writers/writer_3ds.h"

namespace tk::showgen {

using s3d::Float3;

// The name of a material whose bytes add up to the sum: the engine picks
// the drawing method from it.
std::string material(int sum);

// Materials by drawing method.
namespace mat {
extern const std::string TEXTURE, TEXTURE_GRID, ENVMAP, KEYED_GRID, FLAT, FADE, FADE_GRID, DOTS, TEXTURE_ENVMAP,
    ENVMAP_BLEND, BLEND_GRID, BACKDROP, BLEND_B_GRID, SMOKE;
}

s3d::Mesh make_mesh(const std::string& name, const std::string& material, int page);

// Moves every vertex and sets the mesh's origin (its matrix translation).
void place(s3d::Mesh& m, Float3 origin);

// A grid of s x s vertices; point(j, k) gives vertex j (row), k (column).
s3d::Mesh grid(const std::string& name, const std::string& material, int page, int s,
               const std::function<Float3(int j, int k)>& point, bool flip = false);
// A flat square grid facing -Y (towards a viewer on -Y), centred at 0.
s3d::Mesh panel(const std::string& name, const std::string& material, int page, float width, float height,
                int s = 2);
// Ground: an s x s grid in the XY plane facing up, heights from h(x, y).
s3d::Mesh ground(const std::string& name, const std::string& material, int page, float size, int s,
                 const std::function<float(float, float)>& h);
// A large surface cut into tiles x tiles separate grids of s x s vertices,
// each with the whole texture: the engine drops faces that reach behind the
// viewer and culls whole objects, so big surfaces come in small pieces.
// Faces look up (or down, with `below`).
std::vector<s3d::Mesh> tiles(const std::string& name, const std::string& material, int page, float size,
                             int count, int s, const std::function<float(float, float)>& h, bool below = false);
s3d::Mesh box(const std::string& name, const std::string& material, int page, Float3 lo, Float3 hi);
s3d::Mesh sphere(const std::string& name, const std::string& material, int page, float radius, int s,
                 const std::function<float(float, float)>& shape = nullptr);
s3d::Mesh torus(const std::string& name, const std::string& material, int page, float major, float minor, int s);
s3d::Mesh cylinder(const std::string& name, const std::string& material, int page, float radius, float height,
                   int segments);
// Loose points for the per-vertex modes (dots, smoke).
s3d::Mesh cloud(const std::string& name, const std::string& material, int colour, int count,
                const std::function<Float3(int)>& point);

// A round disc of s x s vertices facing -Y: rows go out from the centre
// and along each row the angle turns, so a grid-mapped texture reads the
// distance from the centre across and the angle down.
s3d::Mesh disc(const std::string& name, const std::string& material, int page, float radius, int s);

// Merges vertices that lie at the same place (a closed grid's seams and
// poles), so that the engine's vertex normals, and the environment maps
// that follow them, run smoothly across.  Not for grid-mapped meshes, whose
// texture needs the grid whole.
s3d::Mesh weld(s3d::Mesh mesh);

// The inside of an upright cylinder round the Z axis, as an s x s grid
// facing its axis: a grid-mapped texture runs round it across and from the
// top down.  For backdrops that close a scene on every side.
s3d::Mesh ring_wall(const std::string& name, const std::string& material, int page, float radius, float bottom,
                    float top, int s);

// A rectangle of the XY plane at height z cut into tiles about `tile`
// wide, each a grid of s x s vertices with the whole texture, facing up
// (or down, with `below`).
std::vector<s3d::Mesh> rect_tiles(const std::string& name, const std::string& material, int page, float x0, float x1,
                                  float y0, float y1, float tile, int s, float z, bool below = false);

// Turns a mesh a quarter about Y, so that what stood along Z lies along X
// (Z goes to X, X to -Z).
s3d::Mesh lay_along_x(s3d::Mesh m);

// A box without its side that faces -Y, for a panel laid over that side.
s3d::Mesh box_open_front(const std::string& name, const std::string& material, int page, Float3 lo, Float3 hi);

// A cone standing on the XY plane at the origin, point up.
s3d::Mesh cone(const std::string& name, const std::string& material, int page, float radius, float height,
               int segments);
// A four-sided pyramid on the XY plane at the origin.
s3d::Mesh pyramid(const std::string& name, const std::string& material, int page, float half, float height);
// A delta wing pointing along +X, thin, with a ridge above and a keel below.
s3d::Mesh wing(const std::string& name, const std::string& material, int page, float span);
// The sides of an upright square tower as one closed s x s grid (s = 5:
// one column of vertices at each corner, the first again at the end):
// a grid-mapped texture goes round the four sides across and from the
// top down.
s3d::Mesh tower_sides(const std::string& name, const std::string& material, int page, float half, float bottom,
                      float top);

// Joins meshes into one (same material and page as the first).
s3d::Mesh join(const std::string& name, const std::vector<s3d::Mesh>& parts);

}  // namespace tk::showgen
