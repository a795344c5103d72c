// Per-frame costs: a whole frame of a few thousand textured faces and
// single triangles through each filler, in frame copies.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench_engine.h"
#include "engine/frame.h"
#include "frame_copy.h"
#include "render/camera.h"
#include "render/fillers.h"
#include "render/renderer.h"

namespace tk {
namespace {

// Greys, a patterned texture and a plain transparency table.
struct Frame : bench::Engine {
  Frame() {
    // Palette byte i is entry i / 3, so entry e gets e & 63 in all three components: four runs of
    // the 64 greys of the 6-bit range.
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i / 3) & 63);
    uint8_t* tex = ctx->mem.texture_memory.get();
    // All eleven 65536-byte pages get the low byte of i XOR i >> 8, so each 256-byte row is a
    // different permutation of the byte values.
    for (int i = 0; i < 11 * 65536; ++i) tex[i] = static_cast<uint8_t>((i ^ (i >> 8)) & 0xFF);
    // Each entry is the high byte of its index, e.g. index 0x1234 gives 0x12.
    for (int i = 0; i < 65536; ++i) ctx->mem.transparency_table[i] = static_cast<uint8_t>(i >> 8);
  }
};

// A sphere-like grid of vertices around the origin, s x s, textured.
void make_grid_object(Engine& ctx, int index, int side, int radius) {
  SceneObject& o = ctx.scene.objects[index];
  const int n = side * side;
  o.vertex_count = static_cast<uint16_t>(n);
  o.vertices.reset(new Vec3i[n]);
  o.vertex_normals.reset(new Vec3i[n]);
  o.view_normals.reset(new Vec3i[n]);
  // These two arrays never have fewer than eight entries, the number of box corners set below.
  o.view_vertices.reset(new Vec3i[std::max(n, 8)]);
  o.screen_points.reset(new ScreenPoint[std::max(n, 8)]);
  for (int j = 0; j < side; ++j)
    for (int k = 0; k < side; ++k) {
      // k sweeps a from 0 to 2 pi, so the first and last columns coincide. j sweeps b from 0 to
      // pi, so rows 0 and side - 1 collapse to the poles at y = radius and y = -radius. side must
      // be at least 2, or the divisions are by zero.
      const double a = 2 * M_PI * k / (side - 1), b = M_PI * j / (side - 1);
      o.vertices[j * side + k] = {static_cast<int32_t>(radius * std::sin(b) * std::cos(a)),
                                  static_cast<int32_t>(radius * std::cos(b)),
                                  static_cast<int32_t>(radius * std::sin(b) * std::sin(a))};
      // These are not unit normals: they spread k and j over 0..255, e.g. side 40 and k 39 give
      // 255.
      o.vertex_normals[j * side + k] = {k * 255 / (side - 1), j * 255 / (side - 1), 0};
    }
  // Each of the (side - 1) squared quads gives two triangles: side 40 gives 2 * 39 * 39 = 3042.
  // The uint16_t counts hold up to side 182, since side 183 gives 66248 faces.
  const int faces = 2 * (side - 1) * (side - 1);
  o.face_count = static_cast<uint16_t>(faces);
  o.faces.reset(new Face[faces]);
  o.face_normals.reset(new Vec3i[faces]);
  o.face_visible.reset(new uint8_t[faces]);
  int f = 0;
  for (int j = 0; j + 1 < side; ++j)
    for (int k = 0; k + 1 < side; ++k) {
      // b is the next column, c is the next row and d is diagonal from a; the quad is split along
      // a to d.
      const uint16_t a = static_cast<uint16_t>(j * side + k), b = static_cast<uint16_t>(a + 1),
                     c = static_cast<uint16_t>(a + side), d = static_cast<uint16_t>(c + 1);
      o.faces[f++] = {a, b, d};
      o.faces[f++] = {a, d, c};
    }
  // Bits 0, 1 and 2 of i pick the sign of x, y and z, e.g. i = 5 gives (radius, -radius, radius).
  for (int i = 0; i < 8; ++i) o.box_corners[i] = {i & 1 ? radius : -radius, i & 2 ? radius : -radius, i & 4 ? radius : -radius};
  o.hidden = 0;
  o.position = {0, 0, 0};
  // The count only ever grows, so building object 0 after object 1 keeps it at 2.
  ctx.scene.object_count = std::max(ctx.scene.object_count, index + 1);
}

void BM_RenderFrame(benchmark::State& state) {
  Frame fr;
  Engine& ctx = *fr.ctx;
  make_grid_object(ctx, 0, 40, 400);  // 3042 faces
  int frame = 0;
  bench::CopyRatio ratio;
  for (auto _ : state) {
    // The eye orbits at radius 900 and height 100, turning 0.01 radian per iteration, so a full
    // orbit takes about 628 iterations.
    ctx.scene.camera.eye = {static_cast<int32_t>(900 * std::sin(frame * 0.01)), 100,
                            static_cast<int32_t>(-900 * std::cos(frame * 0.01))};
    ctx.scene.camera.target = {0, 0, 0};
    ctx.scene.objects[0].rotation = {frame * 7, frame * 3, 0};
    // The camera is recomputed after eye and target move each iteration.
    compute_camera(ctx.mem.trig, ctx.scene.camera);
    // The clear is timed together with the render.
    std::fill_n(ctx.mem.scene_frame.get(), 64000, 0);
    render_frame(render_records(ctx));
    // Reading one pixel keeps the render from being optimised away.
    benchmark::DoNotOptimize(ctx.mem.scene_frame[32000]);
    ++frame;
  }
  ratio.report(state);
  state.counters["faces"] = ctx.scene.objects[0].face_count;
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond);

// Each filler as the renderer calls it with the engine's records.
void textured(Engine& e) { fill_textured(e.fill, e.mem.draw_target); }
void textured_keyed(Engine& e) { fill_textured_keyed(e.fill, e.mem.draw_target); }
void textured_faded(Engine& e) { fill_textured_faded(e.fill, e.mem.draw_target, e.player.fade_threshold); }
void textured_blended(Engine& e) { fill_textured_blended(e.fill, e.mem.draw_target, e.mem.transparency_table.get()); }
void flat(Engine& e) { fill_flat(e.fill, e.mem.draw_target); }

// The filler is a template argument, so each of the five wrappers above registers as its own
// benchmark.
template <void (*Filler)(Engine&)>
void BM_Filler(benchmark::State& state) {
  Frame fr;
  Engine& ctx = *fr.ctx;
  ctx.fill.fill_texture = ctx.mem.texture_pages[0];
  ctx.fill.fill_color = 5;
  ctx.player.fade_threshold = 128;
  int64_t pixels = 0;
  bench::CopyRatio ratio;
  for (auto _ : state) {
    // A 200x150 triangle with a skewed mapping: 15000 pixels.
    ctx.fill.fill_vertices[0] = {40, 20, 0, 0};
    // The vertices are reset inside the loop, so every call starts from the same three records
    // whatever the filler does to them.
    ctx.fill.fill_vertices[1] = {240, 20, 300, 40};
    ctx.fill.fill_vertices[2] = {40, 170, 20, 280};
    Filler(ctx);
    // This is the nominal area, 200 * 150 / 2 = 15000, not a count the filler reports.
    pixels += 200 * 150 / 2;
  }
  ratio.report(state);
  // kIsRate divides the pixel total by the run's time, and kInvert turns that into time per pixel.
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Filler<textured>)->Name("BM_FillTextured");
BENCHMARK(BM_Filler<textured_keyed>)->Name("BM_FillTexturedKeyed");
BENCHMARK(BM_Filler<textured_faded>)->Name("BM_FillTexturedFaded");
BENCHMARK(BM_Filler<textured_blended>)->Name("BM_FillTexturedBlended");
BENCHMARK(BM_Filler<flat>)->Name("BM_FillFlat");

}  // namespace
}  // namespace tk
