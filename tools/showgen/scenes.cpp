#include "scenes.h"

#include <cmath>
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

s3d::Mesh train_car(const std::string& name, int page, float length) {
  std::vector<s3d::Mesh> parts = {box(name, mat::TEXTURE, page, {-length / 2, -40, 20}, {length / 2, 40, 130}),
                                  box(name, mat::TEXTURE, page, {-length / 2 + 10, -30, 130}, {length / 2 - 10, 30, 150})};
  return join(name, parts);
}

void station(Builder& b, bool departing) {
  for (s3d::Mesh& t : tiles("quai", mat::TEXTURE_GRID, GARM_PAVEMENT, 2400, 6, 4, nullptr)) b.add(t);
  for (int i = 0; i < 8; ++i) {
    s3d::Mesh pillar = box("pil" + std::to_string(i), mat::FLAT, GARM_PILLAR_COLOUR, {-12, -12, 0}, {12, 12, 260});
    place(pillar, {-1000.0f + i * 280, 160, 0});
    b.add(pillar);
    s3d::Mesh wall = panel("mur" + std::to_string(i), mat::TEXTURE_GRID, GARM_BRICKS, 280, 260, 3);
    place(wall, {-1000.0f + i * 280 + 140, 420, 130});
    b.add(wall);
  }
  for (s3d::Mesh& t : tiles("toit", mat::TEXTURE_GRID, GARM_ROOF, 2400, 6, 3, [](float, float) { return 265.0f; }, true))
    if (std::fabs(t.translation[1] - 100) < 500) b.add(t);
  // The locomotive: a body that mirrors its surroundings, a chimney, cars.
  s3d::Mesh engine = box("loco", mat::TEXTURE_ENVMAP, GARM_METAL, {-180, -45, 20}, {180, 45, 150});
  s3d::Mesh chimney = cylinder("chem", mat::FLAT, GARM_CHIMNEY_COLOUR, 22, 70, 10);
  place(chimney, {120, 0, 150});
  std::vector<s3d::Mesh> cars;
  for (int i = 0; i < 3; ++i) {
    s3d::Mesh car = train_car("wag" + std::to_string(i), GARM_LIVERY, 300);
    place(car, {-380.0f - i * 320, 0, 0});
    cars.push_back(car);
  }
  const float start = 200;
  auto along = [&](float u) { return departing ? start + 1600 * u * u : start; };
  const NodeId loco = b.add(engine);
  b.path(loco, [&](float u) { return Float3{along(u), 0, 0}; });
  const NodeId chem = b.add(chimney);
  b.path(chem, [&](float u) { return Float3{along(u) + 120, 0, 150}; });
  for (int i = 0; i < 3; ++i) {
    const NodeId n = b.add(cars[i]);
    b.path(n, [&, i](float u) { return Float3{along(u) - 380 - i * 320.0f, 0, 0}; });
  }
  if (departing) {
    // Steam from the chimney: the smoke emitter's vertices are its puffs.
    s3d::Mesh steam = cloud("vapeur", mat::SMOKE, 0, 60, [](int) { return Float3{0, 0, 0}; });
    const NodeId n = b.add(steam);
    b.path(n, [&](float u) { return Float3{along(u) + 120, 0, 215}; });
  }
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
  station(b, false);
  b.camera([](float u) { return Float3{-1050 + 1000 * smooth(u), -640 + 200 * u, 150 + 40 * std::sin(u * 5)}; },
           [](float u) { return Float3{-500 + 800 * smooth(u), 60, 110}; });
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
  station(b, true);
  b.camera([](float u) { return Float3{-300 + 700 * smooth(u), -800 + 100 * u, 150 + 60 * u}; },
           [](float u) { return Float3{200 + 1300 * u * u, 0, 140}; });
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
  s3d::Mesh ring = torus("anneau", mat::ENVMAP_BLEND, PKROVA_GLASS, 230, 30, 12);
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

s3d::Scene sdm_terrain(uint32_t frames, int variant) {
  Builder b(frames);
  // Variant 0: hills; 2: the sea between rock stacks; 4: a deep canyon.
  const float depth = variant == 4 ? 3.0f : 1.0f;
  auto height = [variant, depth](float x, float y) { return hills(x + variant * 700, y) * depth - 80; };
  if (variant == 2) {
    for (s3d::Mesh& t : tiles("mer", mat::TEXTURE_GRID, SDM_WATER, 6000, 8, 3, [](float, float) { return -80.0f; }))
      b.add(t);
  } else {
    for (s3d::Mesh& t : tiles("sol", mat::TEXTURE_GRID, SDM_TERRAIN, 6000, 8, 5, height)) b.add(t);
  }
  const int rocks = variant == 2 ? 12 : 6;
  for (int i = 0; i < rocks; ++i) {
    const float tall = variant == 2 ? 220.0f + 60.0f * (i % 4) : 160 + 40.0f * i;
    s3d::Mesh rock = box("roc" + std::to_string(i), mat::TEXTURE, SDM_ROCK, {-60, -60, -80}, {60, 60, tall});
    const float side = i % 2 ? 1.0f : -1.0f;
    place(rock, variant == 2 ? Float3{-2200.0f + i * 360, side * (260.0f + 90 * (i % 3)), 0}
                             : Float3{-1400.0f + i * 560 + (variant % 2) * 200, 400.0f + ((i * 7 + variant) % 5) * 300, 0});
    b.add(rock);
  }
  s3d::Mesh ship = sphere("vaisseau", mat::ENVMAP, SDM_CHROME, 40, 10, [](float lat, float) {
    return 0.6f + 0.6f * std::sin(lat);
  });
  const NodeId n = b.add(ship);
  b.spin(n, {0, 1, 0}, 1.0f);
  const float fly = variant == 4 ? -40.0f : 120.0f;
  b.path(n, [variant, fly](float u) { return Float3{-1800 + 3600 * u, 200 * std::sin(u * 4 + variant), fly + 30 * std::sin(u * 9)}; });
  const float eye_z = variant == 4 ? 120.0f : 330.0f;
  b.camera([variant, eye_z](float u) { return Float3{-2300 + 3600 * u, -900 + 150 * std::sin(u * 3 + variant), eye_z}; },
           [variant, fly](float u) { return Float3{-1800 + 3600 * u, 200 * std::sin(u * 4 + variant), fly + 80}; });
  return b.done();
}

s3d::Scene sdm_city(uint32_t frames) {
  Builder b(frames);
  for (s3d::Mesh& t : tiles("mer", mat::TEXTURE_GRID, SDM_WATER, 7200, 8, 3, [](float, float) { return -80.0f; }))
    b.add(t);
  for (int i = 0; i < 24; ++i) {
    const float x = -2800.0f + (i % 6) * 1100, y = -600.0f + (i / 6) * 900 + (i % 2) * 200;
    const float h = 300.0f + ((i * 37) % 7) * 120;
    s3d::Mesh tower = box("tour" + std::to_string(i), mat::TEXTURE_GRID, SDM_FACADE, {-120, -120, -80}, {120, 120, h});
    place(tower, {x, y, 0});
    b.add(tower);
  }
  b.camera([](float u) { return Float3{-3200 + 6000 * u, -500 + 500 * std::sin(u * 6), 250 + 120 * std::sin(u * 4)}; },
           [](float u) { return Float3{-2600 + 6000 * u, 300 + 400 * std::sin(u * 6 + 0.5f), 220}; });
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

s3d::Scene sdm5(uint32_t frames) {
  Builder b(frames);
  for (s3d::Mesh& t : tiles("sol", mat::TEXTURE_GRID, SDM_TERRAIN, 6000, 8, 5,
                            [](float x, float y) { return hills(x, y) * 1.5f - 80; }))
    b.add(t);
  // The sun, far away and drawn before everything.
  s3d::Mesh sun = panel("soleil", mat::BACKDROP, SDM_SUN, 1200, 1200, 2);
  place(sun, {0, 3000, 500});
  b.add(sun);
  for (int i = 0; i < 5; ++i) {
    s3d::Mesh arch = torus("arche" + std::to_string(i), mat::TEXTURE, SDM_ROCK, 300, 45, 12);
    place(arch, {0, -1200.0f + i * 800, 200});
    const NodeId n = b.add(arch);
    b.node(n).rotations = {{0, 0, {1, 0, 0}}, {1, PI / 2, {1, 0, 0}}, {b.frames(), PI / 2, {1, 0, 0}}};
  }
  b.camera([](float u) { return Float3{60 * std::sin(u * 5), -2000 + 3400 * u, 160 + 120 * u}; },
           [](float u) { return Float3{0, -1200 + 3400 * u, 220 + 100 * u}; });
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

s3d::Scene logo(uint32_t frames) {
  Builder b(frames);
  // Slabs that fade in through their masks, turning in front of the waves.
  for (int i = 0; i < 5; ++i) {
    s3d::Mesh slab = panel("dalle" + std::to_string(i), mat::FADE_GRID, LOGMAP_TILE, 110, 110, 3);
    place(slab, {-260.0f + i * 130, 0, -60});
    const NodeId n = b.add(slab);
    b.spin(n, {0, 0, 1}, 0.6f + 0.15f * i);
  }
  s3d::Mesh ring = torus("anneau", mat::ENVMAP, LOGMAP_CHROME, 120, 25, 12);
  const NodeId r = b.add(ring);
  b.spin(r, {1, 1, 0}, 1.1f);
  b.path(r, [](float u) { return Float3{180 * std::sin(u * 6), 120, 40 + 30 * std::cos(u * 6)}; });
  b.camera([](float u) { return Float3{60 * std::sin(u * 2), -600, 40}; }, [](float) { return Float3{0, 0, 0}; });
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
      {"sdm0.3ds", sdm_terrain(l.of("sdm0.3ds"), 0)},
      {"sdm1.3ds", sdm_city(l.of("sdm1.3ds"))},
      {"sdm2.3ds", sdm_terrain(l.of("sdm2.3ds"), 2)},
      {"sdm3.3ds", sdm3(l.of("sdm3.3ds"))},
      {"sdm4.3ds", sdm_terrain(l.of("sdm4.3ds"), 4)},
      {"sdm5.3ds", sdm5(l.of("sdm5.3ds"))},
      {"transit.3ds", transit(l.of("transit.3ds"))},
      {"logo.3ds", logo(l.of("logo.3ds"))},
      {"recurs.3ds", recurs(l.of("recurs.3ds"))},
      {"disp2.3ds", display_away(l.of("disp2.3ds"), 0)},
      {"fassaf.3ds", fassaf(l.of("fassaf.3ds"))},
  };
}

}  // namespace tk::showgen
