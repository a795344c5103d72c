#include "scenes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "pictures.h"
#include "shapes.h"

namespace tk::showgen {

uint32_t SceneLengths::of(const std::string& name) const {
  for (const auto& [n, f] : frames)
    if (n == name) return f;
  throw std::runtime_error("no length for " + name);
}

namespace {

constexpr float PI = 3.14159265f;

struct NodeId {
  size_t index;
};

// Builds one scene: meshes with their nodes, the camera's path.
class Builder {
 public:
  explicit Builder(uint32_t frames) : frames_(frames) {
    scene_.last_frame = frames;
    scene_.keyframer = true;
  }
  uint32_t frames() const { return frames_; }

  // A mesh shown for the whole scene at its origin.  Every node carries a
  // position and a rotation track: key tables outlive their scene, so a
  // track left out would play the previous scene's keys.  The node is named
  // by its index: the node list grows with every add, so a reference into
  // it would not outlive the next one.
  NodeId add(s3d::Mesh mesh, uint16_t flags = 0x4000) {
    s3d::Node n;
    n.name = mesh.name;
    n.flags = flags;
    n.positions = {{0, mesh.translation}};
    n.rotations = {{0, 0, {0, 0, 1}}};
    scene_.meshes.push_back(std::move(mesh));
    scene_.nodes.push_back(n);
    return NodeId{scene_.nodes.size() - 1};
  }
  // For use within one statement; keep the NodeId, not the reference.
  s3d::Node& node(NodeId id) { return scene_.nodes.at(id.index); }

  // A turn about an axis at a steady rate, in radians a second.
  void spin(NodeId id, Float3 axis, float per_second) {
    node(id).rotations = {{0, 0, axis}, {frames_, per_second * frames_ / 10.0f, axis}};
  }
  // A path of positions through time, sampled like the camera's.
  void path(NodeId id, const std::function<Float3(float)>& at) {
    std::vector<s3d::Key> keys;
    for (uint32_t f : samples()) keys.push_back({f, at(static_cast<float>(f) / frames_)});
    node(id).positions = std::move(keys);
  }
  // A mesh with no node: hidden, but available as a morph shape.
  void add_hidden(s3d::Mesh mesh) { scene_.meshes.push_back(std::move(mesh)); }

  // The camera's eye and target along paths sampled every few frames.
  void camera(const std::function<Float3(float)>& eye, const std::function<Float3(float)>& target) {
    s3d::Node e, t;
    e.kind = s3d::NodeKind::Camera;
    t.kind = s3d::NodeKind::Target;
    e.name = t.name = scene_.camera_name;
    for (uint32_t f : samples()) {
      const float u = static_cast<float>(f) / static_cast<float>(frames_);
      e.positions.push_back({f, eye(u)});
      t.positions.push_back({f, target(u)});
    }
    scene_.eye = e.positions.front().value;
    scene_.target = t.positions.front().value;
    scene_.nodes.push_back(e);
    scene_.nodes.push_back(t);
  }

  // A camera that cuts between shots: each shot is a share of the scene's
  // length with its own eye and target paths (u from 0 to 1 within the
  // shot).  A cut is a pair of keys one frame apart, the end of one shot
  // and the start of the next; all shots together keep within 90 keys.
  struct Shot {
    float share;
    std::function<Float3(float)> eye, target;
  };
  void shots(const std::vector<Shot>& list) {
    s3d::Node e, t;
    e.kind = s3d::NodeKind::Camera;
    t.kind = s3d::NodeKind::Target;
    e.name = t.name = scene_.camera_name;
    float total = 0;
    for (const Shot& s : list) total += s.share;
    const int budget = 90 - 2 * static_cast<int>(list.size());
    float done = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const Shot& s = list[i];
      const bool last = i + 1 == list.size();
      const uint32_t first = static_cast<uint32_t>(std::lround(frames_ * done / total));
      done += s.share;
      const uint32_t end = last ? frames_ : static_cast<uint32_t>(std::lround(frames_ * done / total)) - 1;
      const int keys = std::max(2, static_cast<int>(budget * s.share / total));
      uint32_t previous = UINT32_MAX;
      for (int k = 0; k < keys; ++k) {
        const uint32_t f = first + static_cast<uint32_t>(std::lround(static_cast<double>(end - first) * k / (keys - 1)));
        if (f == previous) continue;
        previous = f;
        const float u = end > first ? static_cast<float>(f - first) / static_cast<float>(end - first) : 0.0f;
        e.positions.push_back({f, s.eye(u)});
        t.positions.push_back({f, s.target(u)});
      }
    }
    scene_.eye = e.positions.front().value;
    scene_.target = t.positions.front().value;
    scene_.nodes.push_back(e);
    scene_.nodes.push_back(t);
  }

  // Frames at which paths are sampled: at most 90 keys, the last at the end.
  std::vector<uint32_t> samples() const {
    const uint32_t step = std::max<uint32_t>(1, (frames_ + 88) / 89);
    std::vector<uint32_t> f;
    for (uint32_t i = 0; i < frames_; i += step) f.push_back(i);
    f.push_back(frames_);
    return f;
  }

  s3d::Scene done() { return std::move(scene_); }

 private:
  uint32_t frames_;
  s3d::Scene scene_;
};

float smooth(float u) { return u * u * (3 - 2 * u); }

float hills(float x, float y) {
  return 60 * std::sin(x * 0.004f) * std::cos(y * 0.005f) + 25 * std::sin(x * 0.011f + y * 0.007f);
}

// --- The station family (garm.pcx) -----------------------------------

// The station: a platform under a glass canopy, a brick wall behind the
// track, a gable closing the far end and, over the track, an opening in
// the roof for the smoke.  All round, far off, the town under an evening
// sky.  X runs along the track, Y from the platform towards the wall.
constexpr float STATION_LEFT = -1300, STATION_RIGHT = 1300, WALL_Y = 440, ROOF_Z = 265;
constexpr float OPENING_NEAR = -110, OPENING_FAR = 330;  // the roof's opening over the track

void station_building(Builder& b) {
  b.add(ring_wall("ville", mat::BACKDROP, GARM_TOWN, 5200, -420, 5000, 21));
  for (s3d::Mesh& t : rect_tiles("quai", mat::TEXTURE_GRID, GARM_PAVEMENT, -1500, 3500, -1100, 700, 420, 3, 0))
    b.add(t);
  // The track: rails and sleepers, in pieces the engine can cull.
  for (int piece = 0; piece < 12; ++piece) {
    const float x0 = -1500.0f + piece * 420;
    std::vector<s3d::Mesh> parts;
    for (int i = 0; i < 7; ++i)
      parts.push_back(box("trav", mat::FLAT, GARM_SLEEPER_COLOUR, {x0 + i * 60 + 5, -48, 0}, {x0 + i * 60 + 30, 48, 5}));
    s3d::Mesh sleepers = join("trav" + std::to_string(piece), parts);
    place(sleepers, {0, 0, 0});
    b.add(sleepers);
    s3d::Mesh rails = join("rail" + std::to_string(piece),
                           {box("r", mat::FLAT, GARM_RAIL_COLOUR, {x0, -34, 5}, {x0 + 420, -28, 12}),
                            box("r", mat::FLAT, GARM_RAIL_COLOUR, {x0, 28, 5}, {x0 + 420, 34, 12})});
    b.add(rails);
  }
  // The wall behind the track, and the gable that closes the far end.
  for (int i = 0; i < 10; ++i) {
    s3d::Mesh wall = panel("mur" + std::to_string(i), mat::TEXTURE_GRID, GARM_BRICKS, 260, ROOF_Z + 40, 3);
    place(wall, {STATION_LEFT + 130 + i * 260.0f, WALL_Y, (ROOF_Z + 40) / 2});
    b.add(wall);
  }
  for (int i = 0; i < 4; ++i) {
    s3d::Mesh gable = panel("pignon" + std::to_string(i), mat::TEXTURE_GRID, GARM_BRICKS, 272.5f, ROOF_Z + 40, 3);
    for (Float3& v : gable.vertices) v = {-v[1], v[0], v[2]};  // facing +X, into the hall
    place(gable, {STATION_LEFT, -650.0f + 136.25f + i * 272.5f, (ROOF_Z + 40) / 2});
    b.add(gable);
  }
  // The canopy over the platform and the strip over the wall, glass on
  // iron, seen from below; cross girders over the opening.
  for (s3d::Mesh& t :
       rect_tiles("toit", mat::TEXTURE_GRID, GARM_ROOF, STATION_LEFT, STATION_RIGHT, -560, OPENING_NEAR, 430, 3, ROOF_Z, true))
    b.add(t);
  for (s3d::Mesh& t :
       rect_tiles("toitm", mat::TEXTURE_GRID, GARM_ROOF, STATION_LEFT, STATION_RIGHT, OPENING_FAR, WALL_Y, 430, 2, ROOF_Z, true))
    b.add(t);
  for (int i = 0; i < 7; ++i) {
    const float x = STATION_LEFT + 200 + i * 366.0f;
    b.add(box("poutre" + std::to_string(i), mat::FLAT, GARM_IRON_COLOUR, {x - 8, OPENING_NEAR, ROOF_Z - 14},
              {x + 8, OPENING_FAR, ROOF_Z}));
    b.add(box("pil" + std::to_string(i), mat::FLAT, GARM_PILLAR_COLOUR, {x - 10, -330, 0}, {x + 10, -310, ROOF_Z}));
    b.add(box("pim" + std::to_string(i), mat::FLAT, GARM_PILLAR_COLOUR, {x - 10, OPENING_FAR - 10, 0},
              {x + 10, OPENING_FAR + 10, ROOF_Z}));
  }
  // The canopy's edge beam, and lamps along it.
  b.add(box("rive", mat::FLAT, GARM_IRON_COLOUR, {STATION_LEFT, -575, ROOF_Z - 24}, {STATION_RIGHT, -555, ROOF_Z}));
  for (int i = 0; i < 6; ++i) {
    s3d::Mesh lamp = box("lampe" + std::to_string(i), mat::FLAT, GARM_WINDOW_COLOUR, {-9, -9, -18}, {9, 9, 0});
    place(lamp, {STATION_LEFT + 380 + i * 400.0f, -330, ROOF_Z - 30});
    b.add(lamp);
  }
}

// A steam locomotive with its tender, about its own origin: the boiler on
// a frame over three driving wheels, the chimney at the front, the cab at
// the back.  Separate meshes, each of one material; `at` places them.
std::vector<s3d::Mesh> locomotive() {
  std::vector<s3d::Mesh> parts;
  s3d::Mesh boiler = weld(lay_along_x(cylinder("chaud", mat::TEXTURE_ENVMAP, GARM_METAL, 44, 250, 16)));
  place(boiler, {-70, 0, 110});
  parts.push_back(boiler);
  s3d::Mesh front = disc("porte", mat::FLAT, GARM_IRON_COLOUR, 40, 13);
  for (Float3& v : front.vertices) v = {-v[1], v[0], v[2]};  // facing +X
  place(front, {181, 0, 110});
  parts.push_back(front);
  s3d::Mesh chimney = cylinder("chem", mat::FLAT, GARM_CHIMNEY_COLOUR, 15, 62, 10);
  place(chimney, {140, 0, 148});
  parts.push_back(chimney);
  s3d::Mesh dome = cylinder("dome", mat::FLAT, GARM_BRASS_COLOUR, 16, 26, 10);
  place(dome, {40, 0, 148});
  parts.push_back(dome);
  parts.push_back(box("cabine", mat::FLAT, GARM_CAB_COLOUR, {-150, -52, 40}, {-70, 52, 190}));
  parts.push_back(box("toitcab", mat::FLAT, GARM_ROOF_COLOUR, {-160, -58, 190}, {-62, 58, 200}));
  parts.push_back(box("vitre", mat::FLAT, GARM_WINDOW_COLOUR, {-135, -54, 130}, {-95, -52, 170}));
  parts.push_back(box("chassis", mat::FLAT, GARM_IRON_COLOUR, {-160, -46, 38}, {190, 46, 62}));
  parts.push_back(box("tender", mat::FLAT, GARM_CAB_COLOUR, {-330, -50, 30}, {-165, 50, 150}));
  parts.push_back(box("charbon", mat::FLAT, GARM_IRON_COLOUR, {-320, -40, 150}, {-200, 40, 165}));
  // Wheels on the side the platform sees, in two meshes: the red drivers
  // and the iron small wheels.
  std::vector<s3d::Mesh> drivers, small;
  for (float x : {-115.0f, -25.0f, 65.0f}) {
    s3d::Mesh w = disc("roue", mat::FLAT, GARM_WHEEL_COLOUR, 38, 9);
    place(w, {x, -50, 40});
    drivers.push_back(w);
  }
  for (float x : {150.0f, -295.0f, -200.0f}) {
    s3d::Mesh w = disc("galet", mat::FLAT, GARM_IRON_COLOUR, 22, 7);
    place(w, {x, -52, 24});
    small.push_back(w);
  }
  parts.push_back(join("roues", drivers));
  parts.push_back(join("galets", small));
  s3d::Mesh rod = box("bielle", mat::FLAT, GARM_RAIL_COLOUR, {-125, -56, 34}, {75, -53, 42});
  parts.push_back(rod);
  return parts;
}

// A coach: the side that faces the platform carries the livery with its
// windows; the rest is plain green under a grey roof, on four wheels.
std::vector<s3d::Mesh> coach(int i) {
  const std::string n = std::to_string(i);
  std::vector<s3d::Mesh> parts;
  parts.push_back(box_open_front("voit" + n, mat::FLAT, GARM_COACH_COLOUR, {-145, -40, 32}, {145, 40, 145}));
  s3d::Mesh side = panel("flanc" + n, mat::TEXTURE_GRID, GARM_LIVERY, 290, 113, 2);
  place(side, {0, -40, 88.5f});
  parts.push_back(side);
  parts.push_back(box("toitv" + n, mat::FLAT, GARM_ROOF_COLOUR, {-150, -44, 145}, {150, 44, 160}));
  std::vector<s3d::Mesh> wheels;
  for (float x : {-110.0f, -70.0f, 70.0f, 110.0f}) {
    s3d::Mesh w = disc("r", mat::FLAT, GARM_IRON_COLOUR, 20, 7);
    place(w, {x, -44, 22});
    wheels.push_back(w);
  }
  parts.push_back(join("rv" + n, wheels));
  return parts;
}

// The train at `along(u)` (the locomotive's centre on X), with steam from
// its chimney that rises through the roof's opening.
void train(Builder& b, const std::function<float(float)>& along) {
  auto follow = [&](s3d::Mesh m, float dx) {
    const Float3 o = m.translation;
    const NodeId id = b.add(std::move(m));
    b.path(id, [&, o, dx](float u) { return Float3{o[0] + along(u) + dx, o[1], o[2]}; });
  };
  for (s3d::Mesh& m : locomotive()) follow(std::move(m), 0);
  for (int i = 0; i < 3; ++i)
    for (s3d::Mesh& m : coach(i)) follow(std::move(m), -490.0f - i * 310);
  s3d::Mesh steam = cloud("vapeur", mat::SMOKE, 0, 60, [](int) { return Float3{0, 0, 0}; });
  const NodeId n = b.add(steam);
  b.path(n, [&](float u) { return Float3{along(u) + 140, 0, 222}; });
}

s3d::Scene krova0(uint32_t frames) {
  Builder b(frames);
  // A ring of crates around a mirrored ball: the group's emblem turning.
  s3d::Mesh ball = sphere("boule", mat::ENVMAP, GARM_CHROME, 70, 14);
  const NodeId n = b.add(ball);
  b.spin(n, {0, 0, 1}, 1.2f);
  for (int i = 0; i < 8; ++i) {
    const float a = 2 * PI * i / 8;
    s3d::Mesh crate = box("caisse" + std::to_string(i), mat::TEXTURE_GRID, GARM_BRICKS, {-30, -30, -30}, {30, 30, 30});
    place(crate, {190 * std::cos(a), 190 * std::sin(a), 0});
    const NodeId c = b.add(crate);
    b.spin(c, {1, 0.5f, 0}, 2.0f + i * 0.2f);
  }
  b.camera([](float u) { return Float3{260 * std::sin(u * 2.4f), -900 + 380 * smooth(u), 260 - 180 * u}; },
           [](float) { return Float3{0, 0, 0}; });
  return b.done();
}

s3d::Scene gare(uint32_t frames) {
  Builder b(frames);
  station_building(b);
  train(b, [](float) { return 300.0f; });
  // Along the coaches, down at the engine's wheels, then up at the steam
  // leaving through the roof.
  b.shots({
      {0.4f, [](float u) { return Float3{-1100 + 800 * smooth(u), -700 + 80 * u, 170 + 20 * u}; },
       [](float u) { return Float3{-600 + 800 * smooth(u), 0, 120}; }},
      {0.3f, [](float u) { return Float3{660 - 140 * u, -330 + 40 * u, 70 + 30 * u}; },
       [](float u) { return Float3{260 - 60 * u, 0, 110}; }},
      {0.3f, [](float u) { return Float3{1050 - 150 * u, 40, 160 + 20 * u}; },
       [](float u) { return Float3{250 - 100 * u, 90, 200 + 200 * smooth(u)}; }},
  });
  return b.done();
}

// A captured picture on a panel that turns and falls away.
s3d::Scene display_away(uint32_t frames, int page) {
  Builder b(frames);
  s3d::Mesh screen = panel("ecran", mat::TEXTURE_GRID, page, 400, 250, 2);
  const NodeId n = b.add(screen);
  b.node(n).rotations = {{0, 0, {0.3f, 0.2f, 1}}, {frames, 1.2f, {0.3f, 0.2f, 1}}};
  b.path(n, [](float u) { return Float3{0, 700 * u * u, -80 * u}; });
  b.camera([](float) { return Float3{0, -300, 0}; }, [](float) { return Float3{0, 0, 0}; });
  return b.done();
}

s3d::Scene demarre(uint32_t frames) {
  Builder b(frames);
  station_building(b);
  const float shot1 = 0.35f, shot2 = 0.35f;
  auto along = [](float u) { return 300 + 2400 * u * u; };
  train(b, along);
  // The engine pulls away past the platform; from the open end the train
  // comes out of the hall; it leaves for the town.
  auto at = [&](float start, float share) { return [=](float u) { return along(start + share * u); }; };
  const auto a1 = at(0, shot1), a2 = at(shot1, shot2), a3 = at(shot1 + shot2, 1 - shot1 - shot2);
  b.shots({
      {shot1, [](float u) { return Float3{-160 + 200 * u, -640, 160}; },
       [a1](float u) { return Float3{a1(u) - 80, 0, 120}; }},
      {shot2, [](float u) { return Float3{2600 - 100 * u, -520, 140 + 20 * u}; },
       [a2](float u) { return Float3{a2(u), 0, 110}; }},
      {1 - shot1 - shot2, [](float u) { return Float3{1150 + 150 * u, -420, 230}; },
       [a3](float u) { return Float3{a3(u) - 250, 0, 150}; }},
  });
  return b.done();
}

// --- Credits (the same scene for three textures) ----------------------

s3d::Scene credits(uint32_t frames) {
  Builder b(frames);
  // The names, cut out of the texture by its colour 0, on a turning board.
  s3d::Mesh names = panel("noms", mat::KEYED_GRID, CREDITS_NAMES, 360, 360, 6);
  const NodeId n = b.add(names);
  b.node(n).rotations = {{0, 0, {0, 0, 1}}, {frames / 2, 0.35f, {0, 0, 1}}, {frames, -0.35f, {0, 0, 1}}};
  s3d::Mesh glow = panel("halo", mat::BLEND_GRID, CREDITS_GLOW, 520, 520, 2);
  place(glow, {0, 40, 0});
  b.add(glow);
  b.camera([](float u) { return Float3{80 * std::sin(u * 6), -520 + 120 * std::sin(u * PI), 30 * std::cos(u * 4)}; },
           [](float) { return Float3{0, 0, 0}; });
  return b.done();
}

// --- The floor (passe1) -----------------------------------------------

s3d::Scene passe1(uint32_t frames) {
  Builder b(frames);
  for (int i = 0; i < 5; ++i) {
    s3d::Mesh p = box("bloc" + std::to_string(i), mat::TEXTURE, GARM_METAL, {-40, -40, -40}, {40, 40, 40});
    const NodeId n = b.add(p);
    b.spin(n, {1, 1, 0.3f}, 1.5f + i * 0.3f);
    b.path(n, [i](float u) {
      const float a = u * 4 + i * 1.25f;
      return Float3{260 * std::cos(a), 200 + 180 * std::sin(a), 40 + 50 * std::sin(u * 9 + i)};
    });
  }
  // A glass prism: it makes the scene build the table the floor light uses.
  s3d::Mesh prism = box("prisme", mat::ENVMAP_BLEND, GARM_GLASS, {-50, -50, -50}, {50, 50, 50});
  const NodeId g = b.add(prism);
  b.spin(g, {0.3f, 1, 0.5f}, 0.9f);
  b.path(g, [](float u) { return Float3{0, 250, 90 + 20 * std::sin(u * 7)}; });
  b.camera([](float u) { return Float3{0, -500, 120 + 40 * std::sin(u * 3)}; },
           [](float) { return Float3{0, 200, 40}; });
  return b.done();
}

// --- pkrova: a morphing chrome shape -----------------------------------

s3d::Scene pkrova(uint32_t frames) {
  Builder b(frames);
  const int s = 16;
  s3d::Mesh blob = sphere("forme", mat::ENVMAP, PKROVA_CHROME, 120, s);
  s3d::Mesh star = sphere("etoile", mat::ENVMAP, PKROVA_CHROME, 120, s, [](float lat, float lon) {
    return 1.0f + 0.45f * std::pow(std::fabs(std::sin(lat * 3) * std::cos(lon * 3)), 3.0f);
  });
  s3d::Mesh flat = sphere("disque", mat::ENVMAP, PKROVA_CHROME, 120, s, [](float lat, float) {
    return 0.6f + 0.5f * std::fabs(std::sin(lat));
  });
  const NodeId n = b.add(blob);
  const uint32_t q = frames / 4;
  b.node(n).morphs = {{0, "forme"}, {q, "etoile"}, {2 * q, "disque"}, {3 * q, "etoile"}, {frames, "forme"}};
  b.spin(n, {0.2f, 0.1f, 1}, 0.9f);
  b.add_hidden(star);
  b.add_hidden(flat);
  // Glass: welded, so that its normals, and the light on it, turn smoothly.
  s3d::Mesh ring = weld(torus("anneau", mat::ENVMAP_BLEND, PKROVA_GLASS, 230, 34, 25));
  const NodeId r = b.add(ring);
  b.spin(r, {1, 0.3f, 0}, 0.7f);
  s3d::Mesh halo = cloud("halo", mat::DOTS, PKROVA_DOT_COLOUR, 180, [](int i) {
    const float a = i * 2.39996f, z = 1 - 2 * (i + 0.5f) / 180;
    const float r = std::sqrt(1 - z * z) * 360;
    return Float3{r * std::cos(a), r * std::sin(a), z * 360};
  });
  const NodeId h = b.add(halo);
  b.spin(h, {0, 0, 1}, -0.4f);
  b.camera([](float u) { return Float3{720 * std::sin(u * 5), -720 * std::cos(u * 5), 200 * std::sin(u * 3)}; },
           [](float) { return Float3{0, 0, 0}; });
  return b.done();
}

// --- The flights under the sky (sdm) ---------------------------------

// A shot's own time u (0 to 1) as the scene's, for paths that run through
// several shots.
std::function<float(float)> within(float start, float share) {
  return [=](float u) { return start + share * u; };
}

// Trees in a group: green cones on brown trunks, standing on the ground.
void trees(Builder& b, const std::string& name, const std::function<float(float, float)>& ground,
           const std::vector<std::pair<float, float>>& at) {
  std::vector<s3d::Mesh> crowns, trunks;
  for (size_t i = 0; i < at.size(); ++i) {
    const auto [x, y] = at[i];
    const float z = ground(x, y), tall = 1.0f + 0.3f * ((i * 7) % 4);
    s3d::Mesh crown = cone("c", mat::FLAT, SDM_TREE_COLOUR, 34 * tall, 110 * tall, 7);
    place(crown, {x, y, z + 30 * tall});
    crowns.push_back(crown);
    s3d::Mesh trunk = cylinder("t", mat::FLAT, SDM_TRUNK_COLOUR, 8 * tall, 32 * tall, 5);
    place(trunk, {x, y, z});
    trunks.push_back(trunk);
  }
  b.add(join(name + "c", crowns));
  b.add(join(name + "t", trunks));
}

// A round tower of stone under a red cone.
void tower(Builder& b, const std::string& name, Float3 at, float radius, float height) {
  s3d::Mesh wall = cylinder(name, mat::FLAT, SDM_STONE_COLOUR, radius, height, 10);
  place(wall, at);
  b.add(wall);
  s3d::Mesh roof = cone(name + "r", mat::FLAT, SDM_RED_COLOUR, radius * 1.25f, radius * 1.6f, 10);
  place(roof, {at[0], at[1], at[2] + height});
  b.add(roof);
}

// Step 12: over fields and hills on a clear day, after a golden glider.
s3d::Scene sdm_hills(uint32_t frames) {
  Builder b(frames);
  auto ground = [](float x, float y) { return hills(x, y) * 1.3f - 80; };
  for (s3d::Mesh& t : tiles("sol", mat::TEXTURE_GRID, SDM_TERRAIN, 6000, 8, 5, ground)) b.add(t);
  for (int g = 0; g < 6; ++g) {
    std::vector<std::pair<float, float>> at;
    for (int i = 0; i < 7; ++i) {
      const float x = -2600.0f + g * 900 + 260 * std::sin(i * 2.1f + g), y = -200.0f + 230 * i - 500 * (g % 2);
      at.push_back({x, y});
    }
    trees(b, "bois" + std::to_string(g), ground, at);
  }
  tower(b, "donjon", {650, 450, ground(650, 450) - 10}, 70, 340);
  tower(b, "tourelle", {-900, 700, ground(-900, 700) - 10}, 45, 220);
  auto glider = [](float u) { return Float3{-1800 + 3400 * u, 250 * std::sin(u * 2.4f), 230 + 50 * std::sin(u * 5)}; };
  const NodeId w = b.add(wing("planeur", mat::ENVMAP, SDM_GOLD, 90));
  b.path(w, glider);
  b.node(w).rotations = {{0, 0, {1, 0, 0}}, {frames / 2, 0.5f, {1, 0, 0}}, {frames, 0.0f, {1, 0, 0}}};
  const auto s1 = within(0, 0.45f), s2 = within(0.45f, 0.3f), s3 = within(0.75f, 0.25f);
  b.shots({
      {0.45f, [=](float u) { const Float3 g = glider(s1(u)); return Float3{g[0] - 520, g[1] - 280, g[2] + 140}; },
       [=](float u) { return glider(s1(u)); }},
      {0.3f, [=](float u) { return Float3{720 - 60 * u, 300, ground(720, 300) + 120}; },
       [=](float u) { return glider(s2(u)); }},
      {0.25f, [](float u) { return Float3{400 + 900 * u, -1100, 750 - 100 * u}; },
       [](float u) { return Float3{2200 + 900 * u, 200, -100}; }},
  });
  return b.done();
}

// A tower of glass: its four sides round one grid, a flat roof on top.
void glass_tower(Builder& b, const std::string& name, float x, float y, float half, float height) {
  s3d::Mesh sides = tower_sides(name, mat::TEXTURE_GRID, SDM_FACADE, half, -80, height);
  place(sides, {x, y, 0});
  b.add(sides);
  s3d::Mesh roof = box(name + "t", mat::FLAT, SDM_BRIDGE_COLOUR, {-half, -half, height}, {half, half, height + 12});
  place(roof, {x, y, 0});
  b.add(roof);
}

// Step 13: the city on the water, fifty seconds long: five shots.
s3d::Scene sdm_city(uint32_t frames) {
  Builder b(frames);
  // The water round the city's ground, tile for tile.
  for (s3d::Mesh& t : tiles("mer", mat::TEXTURE_GRID, SDM_WATER, 9000, 9, 3, [](float, float) { return -80.0f; }))
    if (std::fabs(t.translation[0]) > 3500 || t.translation[1] < -1500 || t.translation[1] > 2500) b.add(t);
  for (s3d::Mesh& t : rect_tiles("rue", mat::TEXTURE_GRID, SDM_STREETS, -3500, 3500, -1500, 2500, 700, 3, -78))
    b.add(t);
  for (int i = 0; i < 24; ++i) {
    const int col = i % 6, row = i / 6;
    if (col == 3 && row == 1) continue;  // the square of the spire
    const float x = -2750.0f + col * 1100, y = -600.0f + row * 900;
    const float h = 420.0f + ((i * 37) % 7) * 150, half = 130.0f + 40 * ((i * 11) % 3);
    glass_tower(b, "tour" + std::to_string(i), x, y, half, h);
  }
  // The spire on its square: a mirror needle under a ball.
  const Float3 spire{550, 300, 0};
  s3d::Mesh needle = weld(cylinder("fleche", mat::ENVMAP, SDM_CHROME, 70, 1700, 12));
  place(needle, {spire[0], spire[1], -80});
  b.add(needle);
  s3d::Mesh ball = sphere("globe", mat::ENVMAP, SDM_GOLD, 150, 12);
  place(ball, {spire[0], spire[1], 1700});
  const NodeId globe = b.add(weld(ball));
  b.spin(globe, {0, 0, 1}, 0.8f);
  // A bridge from the city to the far shore, on piers.
  b.add(box("pont", mat::FLAT, SDM_BRIDGE_COLOUR, {-300, 2450, 60}, {-120, 4300, 90}));
  for (int i = 0; i < 4; ++i)
    b.add(box("pile" + std::to_string(i), mat::FLAT, SDM_STONE_COLOUR, {-240, 2700.0f + i * 450, -80},
              {-180, 2760.0f + i * 450, 60}));
  b.shots({
      // Low over the water towards the city.
      {0.18f, [](float u) { return Float3{-4300 + 1500 * u, -1700 + 500 * u, 110 + 40 * u}; },
       [](float u) { return Float3{-1500 + 1000 * u, 300, 260}; }},
      // Down the street between the first two rows of towers.
      {0.22f, [](float u) { return Float3{-3300 + 5600 * smooth(u), -150, 150 + 60 * std::sin(u * 4)}; },
       [](float u) { return Float3{-2500 + 5600 * smooth(u), -150 + 200 * std::sin(u * 3), 170}; }},
      // Round the spire, coming down.
      {0.25f,
       [=](float u) {
         const float a = PI + 1.6f * PI * u;
         return Float3{spire[0] + 1000 * std::cos(a), spire[1] + 1000 * std::sin(a), 1500 - 700 * u};
       },
       [=](float u) { return Float3{spire[0], spire[1], 1400 - 500 * u}; }},
      // Up over the roofs, looking down on the streets.
      {0.17f, [](float u) { return Float3{2600 - 2400 * u, -1400 + 300 * u, 500 + 1500 * smooth(u)}; },
       [](float u) { return Float3{800 - 1800 * u, 900, -80}; }},
      // Out over the bridge and down to the water.
      {0.18f, [](float u) { return Float3{-600 + 200 * u, 1900 + 1600 * u, 900 - 800 * smooth(u)}; },
       [](float u) { return Float3{-210, 3600 + 1200 * u, 40}; }},
  });
  return b.done();
}

// Step 14: a grey sea under a storm, rock stacks, a lighthouse, a boat.
s3d::Scene sdm_sea(uint32_t frames) {
  Builder b(frames);
  for (s3d::Mesh& t : tiles("mer", mat::TEXTURE_GRID, SDM_WATER, 6000, 8, 3, [](float, float) { return -80.0f; }))
    b.add(t);
  for (int i = 0; i < 12; ++i) {
    const float tall = 200.0f + 70.0f * ((i * 5) % 4), side = i % 2 ? 1.0f : -1.0f;
    s3d::Mesh rock = weld(cylinder("roc" + std::to_string(i), mat::TEXTURE, SDM_ROCK, 70 + 10.0f * (i % 3), tall, 7));
    place(rock, {2200.0f - i * 360, side * (260.0f + 90 * (i % 3)), -80});
    b.add(rock);
  }
  // The lighthouse: white and red rings, a gallery, the lamp, a cap.
  const Float3 light{-2000, 420, -80};
  for (int i = 0; i < 5; ++i) {
    s3d::Mesh ring = cylinder("phare" + std::to_string(i), mat::FLAT, i % 2 ? SDM_RED_COLOUR : SDM_WHITE_COLOUR,
                              70 - 6.0f * i, 90, 10);
    place(ring, {light[0], light[1], light[2] + 90.0f * i});
    b.add(ring);
  }
  s3d::Mesh lamp = cylinder("lanterne", mat::FLAT, SDM_LAMP_COLOUR, 34, 50, 8);
  place(lamp, {light[0], light[1], light[2] + 450});
  b.add(lamp);
  s3d::Mesh cap = cone("coiffe", mat::FLAT, SDM_RED_COLOUR, 46, 50, 8);
  place(cap, {light[0], light[1], light[2] + 500});
  b.add(cap);
  // A sailing boat beating along the coast.
  auto boat = [](float u) { return Float3{-600 - 700 * u, -420, -80}; };
  const NodeId hull = b.add(box("coque", mat::FLAT, SDM_HULL_COLOUR, {-70, -22, -10}, {70, 22, 20}));
  b.path(hull, boat);
  s3d::Mesh sail = make_mesh("voile", mat::FLAT, SDM_SAIL_COLOUR);
  sail.vertices = {{-50, 0, 25}, {40, 0, 25}, {-10, 0, 190}};
  sail.faces = {{0, 1, 2}, {0, 2, 1}};  // both sides
  const NodeId v = b.add(sail);
  b.path(v, boat);
  const auto s1 = within(0, 0.55f);
  b.shots({
      {0.55f, [=](float u) { return Float3{2400 - 3000 * s1(u), -60 + 140 * std::sin(u * 5), 70 + 30 * u}; },
       [=](float u) { return Float3{1600 - 3000 * s1(u), 80 * std::sin(u * 4), 60}; }},
      {0.45f,
       [=](float u) {
         const float a = -0.6f - 1.9f * u;
         return Float3{light[0] + 800 * std::cos(a), light[1] + 800 * std::sin(a), 250 - 120 * u};
       },
       [=](float) { return Float3{light[0], light[1], light[2] + 300}; }},
  });
  return b.done();
}

// A winding gorge along Y through a plateau, for step 16.
float gorge_x(float y) { return 380 * std::sin(y / 850.0f); }
float canyon_ground(float x, float y) {
  const float off = std::fabs(x - gorge_x(y));
  const float wall = std::clamp((off - 190) / 260, 0.0f, 1.0f);
  return -140 + 420 * wall * wall * (3 - 2 * wall) + 25 * std::sin(x * 0.013f + y * 0.007f);
}

// Step 16: down a red canyon at dusk, under a stone arch.
s3d::Scene sdm_canyon(uint32_t frames) {
  Builder b(frames);
  for (s3d::Mesh& t : tiles("gorge", mat::TEXTURE, SDM_CANYON, 6000, 10, 7, canyon_ground)) b.add(t);
  s3d::Mesh arch = torus("arche", mat::TEXTURE, SDM_CANYON, 420, 60, 13);
  for (Float3& p : arch.vertices) p = {p[0], p[2], p[1]};  // upright, across the gorge
  for (auto& f : arch.faces) std::swap(f[1], f[2]);       // the swap above mirrors: turn faces back out
  place(arch, {gorge_x(-300), -300, 0});
  b.add(weld(arch));
  for (int i = 0; i < 6; ++i) {
    const float y = 2200.0f - i * 800, x = gorge_x(y) + (i % 2 ? 150.0f : -150.0f);
    s3d::Mesh spire = weld(cylinder("aiguille" + std::to_string(i), mat::TEXTURE, SDM_CANYON, 34, 240 + 40.0f * (i % 3), 7));
    place(spire, {x, y, -140});
    b.add(spire);
  }
  auto along = [](float u) { return 2300 - 4300 * u; };
  const auto s1 = within(0, 0.6f), s2 = within(0.6f, 0.4f);
  b.shots({
      {0.6f, [=](float u) { const float y = along(s1(u)); return Float3{gorge_x(y), y, -40 + 30 * std::sin(u * 6)}; },
       [=](float u) { const float y = along(s1(u)) - 600; return Float3{gorge_x(y), y, -70}; }},
      {0.4f, [=](float u) { const float y = along(s2(u)); return Float3{gorge_x(y) + 700, y + 300, 520}; },
       [=](float u) { const float y = along(s2(u)) - 500; return Float3{gorge_x(y), y, -140}; }},
  });
  return b.done();
}

float dunes(float x, float y) { return 60 * std::sin(x / 310.0f + 0.9f * std::sin(y / 520.0f)) + 35 * std::sin(y / 230.0f) - 70; }

// Step 17: over golden dunes through stone arches towards the low sun.
s3d::Scene sdm_sun(uint32_t frames) {
  Builder b(frames);
  for (s3d::Mesh& t : tiles("dune", mat::TEXTURE, SDM_DUNES, 6000, 8, 6, dunes)) b.add(t);
  // The sun, far away and drawn before everything.
  s3d::Mesh sun = disc("soleil", mat::BACKDROP, SDM_SUN, 520, 25);
  place(sun, {0, 3000, 500});
  b.add(sun);
  for (int i = 0; i < 5; ++i) {
    s3d::Mesh arch = torus("arche" + std::to_string(i), mat::TEXTURE, SDM_ROCK, 300, 45, 12);
    place(arch, {0, -1200.0f + i * 800, 200});
    const NodeId n = b.add(arch);
    b.node(n).rotations = {{0, 0, {1, 0, 0}}, {1, PI / 2, {1, 0, 0}}, {b.frames(), PI / 2, {1, 0, 0}}};
  }
  for (int i = 0; i < 3; ++i) {
    s3d::Mesh p = pyramid("pyramide" + std::to_string(i), mat::TEXTURE, SDM_DUNES, 260 - 60.0f * i, 380 - 90.0f * i);
    const float x = -1300.0f + 420 * i, y = 800.0f + 380 * i;
    place(p, {x, y, dunes(x, y) - 20});
    b.add(p);
  }
  b.shots({
      {0.6f, [](float u) { return Float3{60 * std::sin(u * 5), -2000 + 2600 * u, 160 + 80 * u}; },
       [](float u) { return Float3{0, -1200 + 2600 * u, 230 + 60 * u}; }},
      {0.4f, [](float u) { return Float3{-300 - 500 * u, -200 + 900 * u, 60 + 60 * u}; },
       [](float u) { return Float3{-1000 + 300 * u, 2400, 350 - 50 * u}; }},
  });
  return b.done();
}

s3d::Scene sdm3(uint32_t frames) {
  Builder b(frames);
  for (int i = 0; i < 4; ++i) {
    s3d::Mesh ring = torus("tore" + std::to_string(i), mat::ENVMAP, SDM2_CHROME, 150 + i * 50.0f, 18, 12);
    const NodeId n = b.add(ring);
    b.spin(n, {1, 0.4f * i, 0.2f}, 0.8f + 0.25f * i);
  }
  b.camera([](float u) { return Float3{500 * std::sin(u * 4), -700 * std::cos(u * 4), 120 * std::sin(u * 7)}; },
           [](float) { return Float3{0, 0, 0}; });
  return b.done();
}

// --- Transit, logo, greetings, stars ----------------------------------

s3d::Scene transit(uint32_t frames) {
  Builder b(frames);
  s3d::Mesh cube = box("cube", mat::TEXTURE_GRID, 0, {-120, -120, -120}, {120, 120, 120});
  const NodeId n = b.add(cube);
  b.spin(n, {1, 0.7f, 0.2f}, 1.6f);
  b.path(n, [](float u) { return Float3{0, 1500 * u * u, 0}; });
  b.camera([](float) { return Float3{0, -420, 0}; }, [](float) { return Float3{0, 0, 0}; });
  return b.done();
}

// Step 19, fifty seconds under the logo: slabs that fade in, first in a
// row, then wheeling round the mirror rings, then in a row again, seen
// from five places.
s3d::Scene logo(uint32_t frames) {
  Builder b(frames);
  auto slab_at = [](int i, float u) {
    const Float3 row{-260.0f + i * 130, 0, -60};
    const float a = 2 * PI * i / 5 + 2.5f * u, r = 300;
    const Float3 ring{r * std::cos(a), r * std::sin(a), -40 + 60 * std::sin(a * 2)};
    // Row, wheel, row: the blend eases in and out.
    const float w = u < 0.3f ? 0 : u < 0.4f ? smooth((u - 0.3f) / 0.1f) : u < 0.75f ? 1 : u < 0.85f ? 1 - smooth((u - 0.75f) / 0.1f) : 0;
    return Float3{row[0] + (ring[0] - row[0]) * w, row[1] + (ring[1] - row[1]) * w, row[2] + (ring[2] - row[2]) * w};
  };
  for (int i = 0; i < 5; ++i) {
    // Tilted back, so that the camera overhead sees their faces too.
    s3d::Mesh slab = panel("dalle" + std::to_string(i), mat::FADE_GRID, LOGMAP_TILE, 110, 110, 3);
    for (Float3& v : slab.vertices) v = {v[0], v[1] * 0.76f + v[2] * 0.64f, -v[1] * 0.64f + v[2] * 0.76f};
    const NodeId n = b.add(slab);
    b.spin(n, {0, 0, 1}, 0.6f + 0.15f * i);
    b.path(n, [=](float u) { return slab_at(i, u); });
  }
  const NodeId r = b.add(weld(torus("anneau", mat::ENVMAP, LOGMAP_CHROME, 120, 25, 17)));
  b.spin(r, {1, 1, 0}, 1.1f);
  b.path(r, [](float u) { return Float3{180 * std::sin(u * 9), 120 - 160 * std::sin(u * 3), 40 + 30 * std::cos(u * 6)}; });
  const NodeId small = b.add(weld(torus("anneau2", mat::ENVMAP, LOGMAP_CHROME, 60, 14, 13)));
  b.spin(small, {0.3f, 1, 0.2f}, -1.7f);
  b.path(small, [](float u) { return Float3{-220 * std::cos(u * 7), 200 * std::sin(u * 7), 120 * std::sin(u * 4)}; });
  for (int i = 0; i < 3; ++i) {
    const NodeId ball = b.add(weld(sphere("perle" + std::to_string(i), mat::ENVMAP, LOGMAP_CHROME, 26, 9)));
    b.path(ball, [i](float u) {
      const float a = u * 12 + i * 2.1f;
      return Float3{420 * std::cos(a), 420 * std::sin(a), 140 * std::sin(a * 0.5f + i)};
    });
  }
  b.shots({
      // The slabs appear in their row: in slowly from the front.
      {0.2f, [](float u) { return Float3{60 * std::sin(u * 2), -950 + 350 * smooth(u), 60}; },
       [](float) { return Float3{0, 0, -20}; }},
      // Close by the big ring, turning round it.
      {0.18f, [](float u) { return Float3{-380 + 500 * u, -380, 180 - 60 * u}; },
       [](float u) { return Float3{-60 + 120 * u, 40, 20}; }},
      // Low, under the wheel of slabs.
      {0.2f,
       [](float u) {
         const float a = -PI / 2 + 1.4f * u;
         return Float3{620 * std::cos(a), 620 * std::sin(a), -260 + 60 * u};
       },
       [](float) { return Float3{0, 0, 0}; }},
      // From high above, looking down on the wheel.
      {0.2f, [](float u) { return Float3{-200 + 400 * u, -300, 760 - 120 * u}; },
       [](float) { return Float3{0, 0, -40}; }},
      // Back to the front, pulling away as the row closes.
      {0.22f, [](float u) { return Float3{-160 * (1 - u), -500 - 450 * smooth(u), 160 - 100 * u}; },
       [](float) { return Float3{0, 0, -20}; }},
  });
  return b.done();
}

s3d::Scene recurs(uint32_t frames) {
  Builder b(frames);
  // The picture on the screen before, on a panel in a glowing frame.
  s3d::Mesh picture = panel("image", mat::TEXTURE_GRID, RECURS_PICTURE, 320, 200, 2);
  const NodeId n = b.add(picture);
  b.node(n).rotations = {{0, 0, {0, 0, 1}}, {frames, 0.8f, {0.2f, 0, 1}}};
  b.path(n, [](float u) { return Float3{0, 100 * smooth(u), 0}; });
  s3d::Mesh frame = panel("cadre", mat::BLEND_B_GRID, RECURS_GLOW, 420, 300, 2);
  place(frame, {0, 20, 0});
  const NodeId f = b.add(frame);
  b.node(f).rotations = b.node(n).rotations;
  b.path(f, [](float u) { return Float3{0, 20 + 100 * smooth(u), 0}; });
  b.camera([](float u) { return Float3{-60 * std::sin(u * 3), -300 - 80 * u, 30 * std::sin(u * 5)}; },
           [](float) { return Float3{0, 50, 0}; });
  return b.done();
}

s3d::Scene fassaf(uint32_t frames) {
  Builder b(frames);
  s3d::Mesh stars = cloud("etoiles", mat::DOTS, FASSAF_STAR_COLOUR, 400, [](int i) {
    const float a = i * 2.39996f, z = 1 - 2 * (i + 0.5f) / 400;
    const float r = std::sqrt(1 - z * z) * (1500 + (i * 97 % 600));
    return Float3{r * std::cos(a), r * std::sin(a), z * 1500};
  });
  const NodeId s = b.add(stars);
  b.spin(s, {0, 0, 1}, 0.15f);
  s3d::Mesh planet = sphere("planete", mat::TEXTURE_GRID, FASSAF_PLANET, 260, 14);
  const NodeId p = b.add(planet);
  b.spin(p, {0, 0, 1}, 0.3f);
  s3d::Mesh moon = sphere("lune", mat::ENVMAP, FASSAF_CHROME, 60, 10);
  const NodeId m = b.add(moon);
  b.path(m, [](float u) { return Float3{480 * std::cos(u * 5), 480 * std::sin(u * 5), 60 * std::sin(u * 9)}; });
  b.camera([](float u) { return Float3{-900 + 500 * u, -900 + 300 * u, 120 - 60 * u}; },
           [](float) { return Float3{0, 0, 0}; });
  return b.done();
}

}  // namespace

std::vector<SceneFile> build_scenes(const SceneLengths& l) {
  return {
      {"krova0.3ds", krova0(l.of("krova0.3ds"))},
      {"gare.3ds", gare(l.of("gare.3ds"))},
      {"disp.3ds", display_away(l.of("disp.3ds"), 0)},
      {"demarre.3ds", demarre(l.of("demarre.3ds"))},
      {"credits.3ds", credits(l.of("credits.3ds"))},
      {"passe1.3ds", passe1(l.of("passe1.3ds"))},
      {"pkrova.3ds", pkrova(l.of("pkrova.3ds"))},
      {"sdm0.3ds", sdm_hills(l.of("sdm0.3ds"))},
      {"sdm1.3ds", sdm_city(l.of("sdm1.3ds"))},
      {"sdm2.3ds", sdm_sea(l.of("sdm2.3ds"))},
      {"sdm3.3ds", sdm3(l.of("sdm3.3ds"))},
      {"sdm4.3ds", sdm_canyon(l.of("sdm4.3ds"))},
      {"sdm5.3ds", sdm_sun(l.of("sdm5.3ds"))},
      {"transit.3ds", transit(l.of("transit.3ds"))},
      {"logo.3ds", logo(l.of("logo.3ds"))},
      {"recurs.3ds", recurs(l.of("recurs.3ds"))},
      {"disp2.3ds", display_away(l.of("disp2.3ds"), 0)},
      {"fassaf.3ds", fassaf(l.of("fassaf.3ds"))},
  };
}

}  // namespace tk::showgen
