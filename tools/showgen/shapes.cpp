/*
 * Builds the triangle meshes the show's scenes use, each an s3d::Mesh whose name, material and
 * page are set by make_mesh. Most flat and curved shapes come from grid, which lays out s x s
 * vertices row by row from a point function and joins each cell with two triangles; the other
 * grid-based builders differ only in that function and in whether the winding is flipped. Several
 * of them build once, test the first face's normal against the side it should face, and rebuild
 * flipped when it points the wrong way. The remaining functions move, turn, merge or trim meshes
 * that the builders made.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>

namespace tk::showgen {

// A pass-through to s3d::material_with_sum; the mat constants below are computed from it once,
// during this file's static initialisation.
std::string material(int sum) { return s3d::material_with_sum(sum); }

namespace mat {
const std::string TEXTURE = "metal";  // any other sum: textured, coordinates from the normals
// Each constant is set during this file's static initialisation, so read them from functions
// rather than from other files' static initialisers, whose order against this file is unspecified.
const std::string TEXTURE_GRID = material(299);
const std::string ENVMAP = material(380);
const std::string KEYED_GRID = material(1181);
const std::string FLAT = material(295);
const std::string FADE = material(272);
const std::string FADE_GRID = material(571);
const std::string DOTS = material(764);
const std::string TEXTURE_ENVMAP = material(430);
const std::string ENVMAP_BLEND = material(850);
const std::string BLEND_GRID = material(853);
const std::string BACKDROP = material(238);
const std::string BLEND_B_GRID = material(362);
const std::string SMOKE = material(370);
}  // namespace mat

// The page number is stored in the mesh's colour field; vertices, faces and translation stay at
// their defaults for the caller to fill.
s3d::Mesh make_mesh(const std::string& name, const std::string& material, int page) {
  s3d::Mesh m;
  m.name = name;
  m.material = material;
  m.colour = page;
  return m;
}

// Vertices are shifted into absolute coordinates as well as the origin being set, so points and
// origin agree; calling it twice adds both offsets to the vertices but keeps only the last origin.
void place(s3d::Mesh& m, Float3 origin) {
  for (Float3& v : m.vertices)
    for (int a = 0; a < 3; ++a) v[a] += origin[a];
  m.translation = origin;
}

// Vertex (j, k) is stored at index j*s + k, keeping rows contiguous; s must be at least 2 for any
// face to exist, and s*s at most 65536 for indices to fit in 16 bits.
s3d::Mesh grid(const std::string& name, const std::string& material, int page, int s,
               const std::function<Float3(int, int)>& point, bool flip) {
  s3d::Mesh m = make_mesh(name, material, page);
  for (int j = 0; j < s; ++j)
    for (int k = 0; k < s; ++k) m.vertices.push_back(point(j, k));
  // Each cell has corners a (j, k), b (j, k+1), c (j+1, k) and d (j+1, k+1), and its two triangles
  // share the a-d diagonal; for s = 3 and cell (1, 0) that gives a = 3, b = 4, c = 6, d = 7.
  for (int j = 0; j + 1 < s; ++j)
    for (int k = 0; k + 1 < s; ++k) {
      const auto a = static_cast<uint16_t>(j * s + k), b = static_cast<uint16_t>(a + 1);
      const auto c = static_cast<uint16_t>(a + s), d = static_cast<uint16_t>(c + 1);
      // Flipping reverses the winding of both triangles, turning the cell to face the other side
      // without moving any vertex.
      if (flip) {
        m.faces.push_back({a, b, d});
        m.faces.push_back({a, d, c});
      } else {
        m.faces.push_back({a, d, b});
        m.faces.push_back({a, c, d});
      }
    }
  return m;
}

s3d::Mesh panel(const std::string& name, const std::string& material, int page, float width, float height, int s) {
  // A grid's texture u follows its rows: rows run across the panel so that
  // the picture stands upright, u left to right and v top to bottom.
  return grid(name, material, page, s, [&](int j, int k) {
    // j moves x from -width/2 to +width/2 and k moves z down from +height/2, all at y = 0; with
    // width 2 and s = 2 the corners lie at x = -1 and x = 1. The unflipped winding here would face
    // +Y, which is why the call passes true.
    return Float3{-width / 2 + width * j / (s - 1), 0.0f, height / 2 - height * k / (s - 1)};
  }, true);
}

s3d::Mesh ground(const std::string& name, const std::string& material, int page, float size, int s,
                 const std::function<float(float, float)>& h) {
  // Rows j run from y = size/2 towards -y and columns k from x = -size/2 towards +x, the reverse
  // of tiles, whose rows run along x; a null h leaves the ground flat at z = 0.
  return grid(name, material, page, s, [&](int j, int k) {
    const float x = -size / 2 + size * k / (s - 1), y = size / 2 - size * j / (s - 1);
    return Float3{x, y, h ? h(x, y) : 0.0f};
  });
}

std::vector<s3d::Mesh> tiles(const std::string& name, const std::string& material, int page, float size,
                             int count, int s, const std::function<float(float, float)>& h, bool below) {
  std::vector<s3d::Mesh> out;
  // With size 100 and count 4, each tile is 25 wide; tile tx = 1, ty = 2 starts at (-25, 0), gets
  // centre (-12.5, 12.5) and a name ending in 9.
  const float tile = size / count;
  for (int ty = 0; ty < count; ++ty)
    for (int tx = 0; tx < count; ++tx) {
      const float x0 = -size / 2 + tx * tile, y0 = -size / 2 + ty * tile;
      // Vertices stay in absolute coordinates, with h sampled at each one; only the translation is
      // per tile.
      s3d::Mesh m = grid(name + std::to_string(ty * count + tx), material, page, s, [&](int j, int k) {
        const float x = x0 + tile * j / (s - 1), y = y0 + tile * k / (s - 1);
        return Float3{x, y, h ? h(x, y) : 0.0f};
      }, below);
      // Each tile's origin at its centre, so it turns and culls as itself.
      const Float3 centre{x0 + tile / 2, y0 + tile / 2, h ? h(x0 + tile / 2, y0 + tile / 2) : 0.0f};
      // The centre's height is h at the centre point, not an average over the tile's vertices.
      m.translation = centre;
      out.push_back(std::move(m));
    }
  return out;
}

s3d::Mesh box(const std::string& name, const std::string& material, int page, Float3 lo, Float3 hi) {
  s3d::Mesh m = make_mesh(name, material, page);
  // Vertex i takes the hi value on x, y and z where bits 1, 2 and 4 of i are set, so vertex 0 is
  // the lo corner and 7 the hi corner.
  for (int i = 0; i < 8; ++i)
    m.vertices.push_back({i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]});
  // Each side as two triangles, counter-clockwise from outside.
  const uint16_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  // The third quad is the y = lo side, so its triangles end up as faces 4 and 5, which
  // box_open_front removes by position; reordering these quads changes which side that function
  // cuts away.
  for (const auto& q : quads) {
    m.faces.push_back({q[0], q[1], q[2]});
    m.faces.push_back({q[0], q[2], q[3]});
  }
  return m;
}

s3d::Mesh sphere(const std::string& name, const std::string& material, int page, float radius, int s,
                 const std::function<float(float, float)>& shape) {
  const float pi = 3.14159265f;
  return grid(name, material, page, s, [&](int j, int k) {
    // Rows run over latitude from the +Z pole (j = 0) to the -Z pole, and columns over a full turn
    // of longitude. The first and last columns therefore coincide and each pole row collapses to
    // one point, which weld merges. shape(lat, lon) scales the radius, and a null shape gives a
    // plain sphere.
    const float lat = pi * j / (s - 1), lon = 2 * pi * k / (s - 1);
    const float r = radius * (shape ? shape(lat, lon) : 1.0f);
    return Float3{r * std::sin(lat) * std::cos(lon), r * std::sin(lat) * std::sin(lon), r * std::cos(lat)};
  });
}

s3d::Mesh torus(const std::string& name, const std::string& material, int page, float major, float minor, int s) {
  const float pi = 3.14159265f;
  return grid(name, material, page, s, [&](int j, int k) {
    // j goes round the Z axis and k round the tube, both through a full turn, so the first and
    // last rows and columns repeat the same points.
    const float a = 2 * pi * j / (s - 1), b = 2 * pi * k / (s - 1);
    // r is the distance from the Z axis at tube angle b, ranging from major - minor on the inside
    // to major + minor on the outside.
    const float r = major + minor * std::cos(b);
    return Float3{r * std::cos(a), r * std::sin(a), minor * std::sin(b)};
  });
}

s3d::Mesh cylinder(const std::string& name, const std::string& material, int page, float radius, float height,
                   int segments) {
  s3d::Mesh m = make_mesh(name, material, page);
  const float pi = 3.14159265f;
  // Vertex 2i is the bottom of segment i and 2i + 1 is its top; the wall is left open at both
  // ends, with no cap faces.
  for (int i = 0; i < segments; ++i) {
    const float a = 2 * pi * i / segments;
    m.vertices.push_back({radius * std::cos(a), radius * std::sin(a), 0});
    m.vertices.push_back({radius * std::cos(a), radius * std::sin(a), height});
  }
  for (int i = 0; i < segments; ++i) {
    // The modulo closes the ring: with 4 segments, i = 3 gives a = 6 and b = 0, joining the last
    // edge back to the first.
    const auto a = static_cast<uint16_t>(2 * i), b = static_cast<uint16_t>(2 * ((i + 1) % segments));
    m.faces.push_back({a, b, static_cast<uint16_t>(b + 1)});
    m.faces.push_back({a, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(a + 1)});
  }
  return m;
}

s3d::Mesh cloud(const std::string& name, const std::string& material, int colour, int count,
                const std::function<Float3(int)>& point) {
  // The mesh has vertices only and no faces, and colour goes into the same field make_mesh uses
  // for a page.
  s3d::Mesh m = make_mesh(name, material, colour);
  for (int i = 0; i < count; ++i) m.vertices.push_back(point(i));
  return m;
}

s3d::Mesh disc(const std::string& name, const std::string& material, int page, float radius, int s) {
  const float pi = 3.14159265f;
  // The centre row is a small ring, not a point: faces of no area have no normal.
  auto point = [&](int j, int k) {
    // Rows go out from 1% of the radius to the full radius, and columns round a full turn, in the
    // y = 0 plane.
    const float r = radius * (0.01f + 0.99f * j / (s - 1)), a = 2 * pi * k / (s - 1);
    return Float3{r * std::cos(a), 0.0f, r * std::sin(a)};
  };
  s3d::Mesh m = grid(name, material, page, s, point);
  const auto& f = m.faces.front();
  const Float3 a = m.vertices[f[0]], b = m.vertices[f[1]], c = m.vertices[f[2]];
  // ny is the Y component of the first face's cross product (b - a) x (c - a); a positive value
  // means the faces look towards +Y, so the grid is rebuilt flipped to face -Y. A first face
  // exists only when s is at least 2.
  const float ny = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
  return ny > 0 ? grid(name, material, page, s, point, true) : m;
}

s3d::Mesh weld(s3d::Mesh mesh) {
  std::vector<Float3> kept;
  std::vector<uint16_t> index(mesh.vertices.size());
  // Each vertex maps to the first kept vertex within 0.05 in summed absolute coordinate
  // difference; otherwise it is kept as a new one. For example, (1.02, 0.02, 0) merges into (1, 0,
  // 0) at a distance of 0.04, while (1.03, 0.03, 0) at 0.06 does not. The search is linear in the
  // kept list, so the pass is quadratic in the vertex count.
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Float3& v = mesh.vertices[i];
    size_t j = 0;
    while (j < kept.size() && std::fabs(kept[j][0] - v[0]) + std::fabs(kept[j][1] - v[1]) + std::fabs(kept[j][2] - v[2]) > 0.05f)
      ++j;
    if (j == kept.size()) kept.push_back(v);
    index[i] = static_cast<uint16_t>(j);
  }
  std::vector<std::array<uint16_t, 3>> faces;
  for (const auto& f : mesh.faces) {
    const std::array<uint16_t, 3> g = {index[f[0]], index[f[1]], index[f[2]]};
    if (g[0] != g[1] && g[1] != g[2] && g[0] != g[2]) faces.push_back(g);  // faces that closed up at a pole go
  }
  // Name, material, colour and translation are left as they were; only vertices and faces change.
  mesh.vertices = std::move(kept);
  mesh.faces = std::move(faces);
  return mesh;
}

namespace {

// The result is the unnormalised cross product (b - a) x (c - a). Its direction follows the face's
// winding and its length is twice the triangle's area, so callers use only its sign against a
// direction.
Float3 face_normal(const s3d::Mesh& m, size_t face) {
  const auto& f = m.faces[face];
  const Float3 a = m.vertices[f[0]], b = m.vertices[f[1]], c = m.vertices[f[2]];
  const Float3 e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  return {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
}

}  // namespace

s3d::Mesh ring_wall(const std::string& name, const std::string& material, int page, float radius, float bottom,
                    float top, int s) {
  const float pi = 3.14159265f;
  auto point = [&](int j, int k) {
    // Rows j go round the axis through a full turn and columns k run from top to bottom.
    const float a = 2 * pi * j / (s - 1), z = top - (top - bottom) * k / (s - 1);
    return Float3{radius * std::cos(a), radius * std::sin(a), z};
  };
  s3d::Mesh m = grid(name, material, page, s, point);
  // Facing the axis: the first face's normal points back towards it.
  const Float3 n = face_normal(m, 0), v = m.vertices[m.faces[0][0]];
  // A positive dot product of the normal with the vertex over X and Y alone means the first face
  // looks away from the axis, so the grid is rebuilt flipped.
  return n[0] * v[0] + n[1] * v[1] > 0 ? grid(name, material, page, s, point, true) : m;
}

std::vector<s3d::Mesh> rect_tiles(const std::string& name, const std::string& material, int page, float x0, float x1,
                                  float y0, float y1, float tile, int s, float z, bool below) {
  std::vector<s3d::Mesh> out;
  // The tile counts are the sides divided by tile, rounded and at least 1, and the tiles stretch
  // to fill the rectangle exactly: x from 0 to 25 with tile 10 gives lround(2.5) = 3 tiles, each
  // 8.33 wide.
  const int nx = std::max(1, static_cast<int>(std::lround((x1 - x0) / tile)));
  const int ny = std::max(1, static_cast<int>(std::lround((y1 - y0) / tile)));
  const float wx = (x1 - x0) / nx, wy = (y1 - y0) / ny;
  for (int ty = 0; ty < ny; ++ty)
    for (int tx = 0; tx < nx; ++tx) {
      const float ax = x0 + tx * wx, ay = y0 + ty * wy;
      s3d::Mesh m = grid(name + std::to_string(ty * nx + tx), material, page, s, [&](int j, int k) {
        return Float3{ax + wx * j / (s - 1), ay + wy * k / (s - 1), z};
      }, below);
      // Vertices stay absolute; the translation sits at the tile's centre at height z, and names
      // follow the row-order index ty*nx + tx.
      m.translation = {ax + wx / 2, ay + wy / 2, z};
      out.push_back(std::move(m));
    }
  return out;
}

s3d::Mesh lay_along_x(s3d::Mesh m) {
  // (x, y, z) becomes (z, y, -x), so a shape standing along +Z, such as a cylinder or cone, ends
  // up pointing along +X.
  for (Float3& v : m.vertices) v = {v[2], v[1], -v[0]};
  m.translation = {m.translation[2], m.translation[1], -m.translation[0]};
  return m;
}

s3d::Mesh box_open_front(const std::string& name, const std::string& material, int page, Float3 lo, Float3 hi) {
  s3d::Mesh m = box(name, material, page, lo, hi);
  m.faces.erase(m.faces.begin() + 4, m.faces.begin() + 6);  // the y = lo side
  return m;
}

s3d::Mesh cone(const std::string& name, const std::string& material, int page, float radius, float height,
               int segments) {
  s3d::Mesh m = make_mesh(name, material, page);
  const float pi = 3.14159265f;
  // The base ring is vertices 0 to segments - 1 at z = 0, with the apex at index segments; the
  // base is left open.
  for (int i = 0; i < segments; ++i) {
    const float a = 2 * pi * i / segments;
    m.vertices.push_back({radius * std::cos(a), radius * std::sin(a), 0});
  }
  m.vertices.push_back({0, 0, height});
  const auto top = static_cast<uint16_t>(segments);
  for (int i = 0; i < segments; ++i)
    m.faces.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>((i + 1) % segments), top});
  return m;
}

s3d::Mesh pyramid(const std::string& name, const std::string& material, int page, float half, float height) {
  s3d::Mesh m = make_mesh(name, material, page);
  m.vertices = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}, {0, 0, height}};
  // The four sides meet at the apex, vertex 4, and two base triangles wound the other way close
  // the bottom facing down.
  m.faces = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {0, 2, 1}, {0, 3, 2}};
  return m;
}

s3d::Mesh wing(const std::string& name, const std::string& material, int page, float span) {
  s3d::Mesh m = make_mesh(name, material, page);
  const float h = span / 2;
  // The nose sits at x = 1.2 h, the tips at x = -0.8 h with y = ±h, and the ridge and keel points
  // above and below; the shape is two tetrahedra sharing the nose-and-tips triangle, which has no
  // face of its own.
  m.vertices = {{h * 1.2f, 0, 0}, {-h * 0.8f, -h, 0}, {-h * 0.8f, h, 0}, {-h * 0.5f, 0, h * 0.25f}, {-h * 0.5f, 0, -h * 0.12f}};
  m.faces = {{0, 3, 1}, {0, 2, 3}, {1, 3, 2}, {0, 1, 4}, {0, 4, 2}, {1, 2, 4}};
  return m;
}

s3d::Mesh tower_sides(const std::string& name, const std::string& material, int page, float half, float bottom,
                      float top) {
  const float cx[5] = {-half, half, half, -half, -half}, cy[5] = {-half, -half, half, half, -half};
  // Column j walks the corners, with the fifth repeating the first to close the loop, and row k
  // steps from top to bottom in quarters.
  auto point = [&](int j, int k) { return Float3{cx[j], cy[j], top - (top - bottom) * k / 4}; };
  s3d::Mesh m = grid(name, material, page, 5, point);
  // Facing out: the first face's normal points away from the axis.
  const Float3 n = face_normal(m, 0), v = m.vertices[m.faces[0][0]], w = m.vertices[m.faces[0][1]];
  // v + w is twice the midpoint of the first face's edge along the first side, a point away from
  // any corner, so its sign against the normal over X and Y separates outward from inward; a
  // negative value means facing in, and the grid is rebuilt flipped.
  const float out = n[0] * (v[0] + w[0]) + n[1] * (v[1] + w[1]);
  return out < 0 ? grid(name, material, page, 5, point, true) : m;
}

s3d::Mesh join(const std::string& name, const std::vector<s3d::Mesh>& parts) {
  s3d::Mesh m = make_mesh(name, parts.front().material, parts.front().colour);
  for (const s3d::Mesh& p : parts) {
    // Each part's face indices are shifted by the vertices already present: with parts of 8 and 4
    // vertices, the second part's vertex 0 lands at index 8. parts must not be empty, and the
    // total must fit 16-bit indices; the parts' translations are not carried over.
    const auto base = static_cast<uint16_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), p.vertices.begin(), p.vertices.end());
    for (const auto& f : p.faces)
      m.faces.push_back({static_cast<uint16_t>(f[0] + base), static_cast<uint16_t>(f[1] + base),
                         static_cast<uint16_t>(f[2] + base)});
  }
  return m;
}

}  // namespace tk::showgen
