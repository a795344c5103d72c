// The show generator's own rules: texts laid out clear of the edges and of
// each other on every picture; music that keeps the show's timing, stands
// in stereo and changes loudness with the scenes.
#include <gtest/gtest.h>

#include <xmp.h>

#include <cmath>
#include <set>
#include <sstream>

#include "sequencer/demo.h"
#include "showgen/canvas.h"
#include "showgen/music.h"
#include "showgen/text_layout.h"

namespace tk::showgen {
namespace {

std::string describe(const TextRun& r) {
  const Box b = ink_box(r);
  std::ostringstream s;
  s << '"' << r.text << "\" [" << b.x0 << ',' << b.y0 << " - " << b.x1 << ',' << b.y1 << ')';
  return s.str();
}

// Every rule a layout must keep, checked from the font's metrics.
void expect_clear(const TextLayout& l) {
  SCOPED_TRACE(l.picture);
  ASSERT_FALSE(l.runs.empty());
  for (const TextRun& r : l.runs) {
    const Box b = ink_box(r);
    EXPECT_GE(b.x0, TEXT_EDGE_MARGIN) << describe(r);
    EXPECT_GE(b.y0, TEXT_EDGE_MARGIN) << describe(r);
    EXPECT_LE(b.x1, l.width - TEXT_EDGE_MARGIN) << describe(r);
    EXPECT_LE(b.y1, l.height - TEXT_EDGE_MARGIN) << describe(r);
  }
  for (size_t i = 0; i < l.runs.size(); ++i)
    for (size_t j = i + 1; j < l.runs.size(); ++j) {
      const Box a = ink_box(l.runs[i]), b = ink_box(l.runs[j]);
      const int across = std::max(a.x0 - b.x1, b.x0 - a.x1), down = std::max(a.y0 - b.y1, b.y0 - a.y1);
      EXPECT_TRUE(across >= TEXT_COLUMN_GAP || down >= TEXT_LINE_GAP)
          << describe(l.runs[i]) << " and " << describe(l.runs[j]);
    }
}

TEST(TextLayout, EveryPictureKeepsItsTextsClearOfEdgesAndEachOther) {
  std::set<std::string> pictures;
  for (const TextLayout& l : text_layouts()) {
    expect_clear(l);
    pictures.insert(l.picture);
  }
  for (const char* p : {"titre.pcx", "fin.pcx", "logo.pcx", "gfx.pcx", "greet1.pcx", "greet2.pcx", "greet3.pcx"})
    EXPECT_TRUE(pictures.count(p)) << p;
}

TEST(TextLayout, DrawnInkStaysInsideTheMeasuredBoxes) {
  for (const TextLayout& l : text_layouts()) {
    Canvas c(l.width, l.height, 0);
    draw(c, l);
    std::vector<Box> boxes;
    for (const TextRun& r : l.runs) boxes.push_back(ink_box(r));
    int outside = 0;
    for (int y = 0; y < l.height; ++y)
      for (int x = 0; x < l.width; ++x) {
        if (c.get(x, y) == 0) continue;
        bool inside = false;
        for (const Box& b : boxes) inside = inside || (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1);
        outside += !inside;
      }
    EXPECT_EQ(outside, 0) << l.picture;
  }
}

// Names that do not fit side by side are broken or made smaller, never
// cut or run together; the indent gives way first.
TEST(TextLayout, GreetingsMakeRoomForLongNames) {
  const struct {
    std::vector<std::string> names;
    int indent;
  } cases[] = {
      {{"Les Rats du Blitter", "Octet Noir", "Mode Treize", "Les Pixels Sauvages", "Copper Club", "Raster Nomade"}, 0},
      {{"Palette Perdue", "Double Buffer", "VGA Forever", "vous, qui regardez", "A", "B"}, 60},
      {{"Les Amis du Registre de Palette", "Les Chevaliers du Mode Treize", "Z", "Octet Noir", "Ver", "Sinus"}, 24},
      {{"Superlongnomsansespacequinepeutpassecouper", "x", "y", "z", "u", "v"}, 0},
  };
  for (const auto& c : cases) {
    const TextLayout l = greeting_layout("test.pcx", "Salutations", c.names, c.indent);
    expect_clear(l);
    // Reading the runs column by column gives the names back.
    std::string left, right;
    const int middle = ink_box(l.runs[1]).x0;  // the first name starts the left column
    for (size_t i = 1; i < l.runs.size(); ++i) (ink_box(l.runs[i]).x0 == middle ? left : right) += " " + l.runs[i].text;
    std::string expected_left, expected_right;
    for (size_t i = 0; i < c.names.size(); ++i) (i % 2 ? expected_right : expected_left) += " " + c.names[i];
    EXPECT_EQ(left, expected_left);
    EXPECT_EQ(right, expected_right);
  }
}

// The composed module played through libxmp once, kept for every test.
struct Played {
  static constexpr int RATE = 14400;  // a whole number of samples a tick
  std::vector<int16_t> stereo;           // L, R interleaved
  std::vector<std::pair<int, int>> rows;  // (order, row) of each new row
  std::vector<double> row_start;         // seconds
  std::vector<double> steam;             // seconds at which the steam sample starts
  int orders = 0;

  static const Played& get() {
    static const Played played = [] {
      Played p;
      const xm::Module m = compose();
      p.orders = static_cast<int>(m.orders.size());
      int steam = 0;
      for (size_t i = 0; i < m.instruments.size(); ++i)
        if (m.instruments[i].name == "steam") steam = static_cast<int>(i) + 1;
      const std::vector<uint8_t> bytes = xm::write(m);
      xmp_context ctx = xmp_create_context();
      EXPECT_EQ(xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())), 0);
      xmp_start_player(ctx, RATE, 0);
      xmp_set_player(ctx, XMP_PLAYER_MODE, XMP_MODE_FT2);  // as the show plays it
      xmp_frame_info fi;
      size_t samples = 0;
      while (xmp_play_frame(ctx) == 0) {
        xmp_get_frame_info(ctx, &fi);
        if (fi.loop_count > 0) break;
        const double now = static_cast<double>(samples) / RATE;
        if (p.rows.empty() || p.rows.back() != std::make_pair(fi.pos, fi.row)) {
          p.rows.emplace_back(fi.pos, fi.row);
          p.row_start.push_back(now);
          if (fi.frame == 0 && steam)
            for (int c = 0; c < m.channels; ++c)
              if (m.patterns[m.orders[fi.pos]].cells[static_cast<size_t>(fi.row) * m.channels + c].instrument == steam)
                p.steam.push_back(now);
        }
        const auto* pcm = static_cast<const int16_t*>(fi.buffer);
        p.stereo.insert(p.stereo.end(), pcm, pcm + fi.buffer_size / 2);
        samples += fi.buffer_size / 4;
      }
      xmp_end_player(ctx);
      xmp_release_module(ctx);
      xmp_free_context(ctx);
      return p;
    }();
    return played;
  }

  // Mean square of (L + R) / 2 or (L - R) / 2 over [from, to) seconds.
  double power(double from, double to, bool side = false) const {
    const size_t a = static_cast<size_t>(from * RATE), b = std::min(stereo.size() / 2, static_cast<size_t>(to * RATE));
    double sum = 0;
    for (size_t i = a; i < b; ++i) {
      const double l = stereo[2 * i], r = stereo[2 * i + 1], x = side ? (l - r) / 2 : (l + r) / 2;
      sum += x * x;
    }
    return b > a ? sum / static_cast<double>(b - a) : 0;
  }
  double seconds() const { return static_cast<double>(stereo.size() / 2) / RATE; }
};

double db(double power) { return 10 * std::log10(std::max(power, 1e-9)); }

TEST(Music, ReachesEveryPositionTheShowWaitsForWhenItsTimingSays) {
  const Played& p = Played::get();
  EXPECT_GE(p.orders, 76);
  int waits = 0;
  for (const ShowStep& step : SHOW_STEPS)
    for (const AfterStep& a : step.after) {
      if (a.op != Then::W || (a.order == 0 && a.row == 0)) continue;
      ++waits;
      // The wait returns once the player reports the row r - 1 of order o
      // (it counts rows from 1): the scene lengths come from seconds_at.
      bool found = false;
      for (size_t i = 0; i < p.rows.size() && !found; ++i)
        if (p.rows[i].first == a.order && p.rows[i].second == std::max(a.row - 1, 0)) {
          found = true;
          EXPECT_NEAR(p.row_start[i], seconds_at(a.order, a.row), 0.01) << a.order << ',' << a.row;
        }
      EXPECT_TRUE(found) << "never plays " << a.order << ',' << a.row;
    }
  EXPECT_GE(waits, 15);
}

TEST(Music, PartsStandApartInStereo) {
  const Played& p = Played::get();
  const double sides = p.power(0, p.seconds(), true), middle = p.power(0, p.seconds());
  EXPECT_GT(db(sides) - db(middle), -14.0) << "the difference signal is nearly empty";
}

// Loudness by stretches of 10 seconds: the sections after the intro, and
// those of the second half among themselves, differ as the scenes do.
TEST(Music, LoudnessFollowsTheScenes) {
  const Played& p = Played::get();
  auto range = [&](double from) {
    double lo = 1e9, hi = -1e9;
    for (double t = from; t + 10 <= p.seconds(); t += 10) {
      lo = std::min(lo, db(p.power(t, t + 10)));
      hi = std::max(hi, db(p.power(t, t + 10)));
    }
    return hi - lo;
  };
  EXPECT_GE(range(10), 10.0);
  EXPECT_GE(range(seconds_at(29, 16)), 6.0);
}

// The hiss of steam is heard only while the station and the train are on
// screen: from the title's wait to the credits' wait.
TEST(Music, SteamOnlyWithTheTrain) {
  const Played& p = Played::get();
  ASSERT_FALSE(p.steam.empty());
  for (double t : p.steam) {
    EXPECT_GE(t, seconds_at(1, 8) - 0.01);
    EXPECT_LT(t, seconds_at(8, 44));
  }
}

}  // namespace
}  // namespace tk::showgen
