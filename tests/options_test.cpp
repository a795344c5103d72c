// Engine options, the usage text and the exit report.
#include <gtest/gtest.h>

#include "engine/exit_report.h"
#include "engine/options.h"
#include "support.h"

namespace tk {
namespace {

// Parses an argument list given as entries 3 onward (1 and 2 are files).
int parse(Context& ctx, std::vector<const char*> options) {
  // count is the index of the last entry, not the number of entries.
  std::vector<const char*> v = {"", "scene.3ds", "map.pcx"};
  v.insert(v.end(), options.begin(), options.end());
  const int count = static_cast<int>(v.size()) - 1;
  // The status is -1 when parsing returns normally, otherwise the status it exits with.
  return test::status_of([&] {
    // Options are reset before each parse, so one harness can parse several lists.
    reset_options(ctx.options);
    parse_options(ctx, ArgList{count, v.data()});
  });
}

TEST(Options, DefaultsAndSimpleValues) {
  test::Harness h;
  ASSERT_EQ(parse(*h, {}), -1);
  const EngineOptions& o = h->options;
  EXPECT_EQ(o.focal_length, 256);
  EXPECT_TRUE(o.clear_each_frame);
  EXPECT_EQ(o.transp_red, 63);
  EXPECT_EQ(o.scene_file, "scene.3ds");
  ASSERT_EQ(parse(*h, {"/focale", "120"}), -1);
  EXPECT_EQ(h->options.focal_length, 120);
}

struct NumberCase {
  const char* option;
  const char* value;
  int status;     // -1 accepted, 0 bad parameters
  int16_t value_after;
};

TEST(Options, NumericChecks) {
  // "65540" is accepted and stored as 4, the value modulo 65536, although "256" is refused; an
  // empty value reads as 0, while a sign or a trailing letter is refused.
  const NumberCase cases[] = {
      {"/b1", "255", -1, 255}, {"/b1", "256", 0, 0},     {"/b1", "65540", -1, 4},  {"/b1", "12x", 0, 0},
      {"/precalc", "50", -1, 50}, {"/precalc", "51", 0, 0}, {"/b1", "", -1, 0},     {"/b1", "-1", 0, 0},
  };
  for (const NumberCase& c : cases) {
    test::Harness h;
    EXPECT_EQ(parse(*h, {c.option, c.value}), c.status) << c.option << " " << c.value;
    if (c.status == -1) {
      const int16_t got = std::string(c.option) == "/b1" ? h->options.blur1_strength : h->options.precalc_rate;
      EXPECT_EQ(got, c.value_after) << c.option << " " << c.value;
    } else {
      // A refused value prints only the bad-parameters message.
      EXPECT_EQ(h.output(), "\nErreur : Mauvais parametres :(");
    }
  }
}

TEST(Options, TransparencyNeedsThreeEntries) {
  test::Harness h;
  parse(*h, {"/trans", "0", "0", "0"});
  EXPECT_EQ(h->options.transp_red + h->options.transp_green + h->options.transp_blue, 0);
  // The three values must be separate words; as a single word the option is not recognised and the
  // defaults of 63 remain.
  parse(*h, {"/trans 0 0 0"});
  EXPECT_EQ(h->options.transp_red, 63);
  EXPECT_EQ(h->options.transp_blue, 63);
}

TEST(Options, BackgroundsShareTheirSlots) {
  test::Harness h;
  // /f2 and /f1 each set their own flag but share background_file, so the later name wins; /scene1
  // writes the same field.
  parse(*h, {"/f2", "a.pcx", "/f1", "b.pcx"});
  EXPECT_TRUE(h->options.bg_static);
  EXPECT_TRUE(h->options.bg_scroll);
  EXPECT_EQ(h->options.background_file, "b.pcx");
  parse(*h, {"/f2", "sky.pcx", "/scene1", "logo.pcx"});
  EXPECT_TRUE(h->options.logo_overlay);
  EXPECT_EQ(h->options.background_file, "logo.pcx");
  parse(*h, {"/b2"});
  EXPECT_TRUE(h->options.clear_each_frame);
  // /credits turns off the clearing that /b2 leaves on.
  parse(*h, {"/credits"});
  EXPECT_FALSE(h->options.clear_each_frame);
}

TEST(Options, DemoModeAndCreditsCountLastTheRun) {
  test::Harness h;
  parse(*h, {"/credits", "/demomode"});
  parse(*h, {"/credits"});
  EXPECT_TRUE(h->options.quiet);
  parse(*h, {"", "/credits", "/trans 0 0 0"});
  // Each of the three parses held /credits and the count reaches 3, so it accumulates across the
  // resets; the empty word and the single /trans word change nothing.
  EXPECT_EQ(h->options.credits_count, 3);
  EXPECT_EQ(h->options.transp_red, 63);
}

TEST(Options, ArgumentsMissingAtTheEndReadAsEmpty) {
  test::Harness h;
  // A missing second file reads as empty and the list is still accepted, as is /trans with one
  // value, which leaves green at 0.
  EXPECT_EQ(parse(*h, {"/f3", "x.pcx"}), -1);
  EXPECT_EQ(h->options.map_x_file, "x.pcx");
  EXPECT_EQ(h->options.map_y_file, "");
  EXPECT_EQ(parse(*h, {"/trans", "1"}), -1);
  EXPECT_EQ(h->options.transp_green, 0);
}

TEST(Options, AFollowingOptionWaitsForTheNextPass) {
  // After /lib the remaining words look at the archive name; /capture is
  // still found in the next pass.
  test::Harness h;
  parse(*h, {"/lib", "THEKROVA.ZOL", "/capture"});
  EXPECT_EQ(h->options.library_file, "THEKROVA.ZOL");
  EXPECT_TRUE(h->options.capture);
}

TEST(Options, UsageTextEndsWithStatusOne) {
  test::Harness h;
  EXPECT_EQ(test::status_of([&] { print_usage(*h); }), 1);
  const std::string& out = h.output();
  // rfind from position 0 checks only that the text begins with the usage line.
  EXPECT_EQ(out.rfind("\nUSAGE: FALGOR <fichier.3DS> <fichier.PCX> [options]\n", 0), 0u);
  EXPECT_NE(out.find("\n /f3 <x.PCX> <y.PCX> : fond d\202form\202"), std::string::npos);
  const std::string last = "\n /lib <librairie> : utilise une librairie cree avec DOVOVE\n";
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 18);
}

struct ExitReport : ::testing::Test {
  test::Harness h;
  void SetUp() override {
    h->scene.object_count = 2;
    // The 40000 faces are printed as -25536, which is 40000 - 65536.
    h->scene.objects[0].face_count = 30000;
    h->scene.objects[1].face_count = 10000;
    h->scene.camera.eye = {1, -2, 3};
    h->scene.camera.target = {4, 5, -6};
    h->scene.camera.pitch = 7409;
    h->scene.camera.heading = 704;
  }
};

TEST_F(ExitReport, StatisticsInOrder) {
  h->player.frame_count = 250;
  h.platform.advance(10000000);  // 1000 hundredths
  EXPECT_EQ(test::status_of([&] { engine_exit(*h, 0); }), 0);
  // 1000 hundredths print as 10 seconds, and 250 frames over them as 25 per second.
  EXPECT_EQ(h.output(),
            "\nCAMERA : (1,-2,3) -> (4,5,-6), \340 = (7409,704)"
            "\nTEMPS ECOULE : 10\nNOMBRE D'IMAGES : 250\nIMAGES PAR SECONDES : 25"
            "\nNOMBRE D'OBJETS : 2\nNOMBRE DE FACES : -25536");
  EXPECT_FALSE(h.platform.graphics_mode());
}

TEST_F(ExitReport, NoRateLineWithoutAClockTick) {
  EXPECT_EQ(test::status_of([&] { engine_exit(*h, 0); }), 0);
  // With no time elapsed the rate line is left out, leaving five lines.
  EXPECT_EQ(h.output().find("IMAGES PAR SECONDES"), std::string::npos);
  EXPECT_EQ(std::count(h.output().begin(), h.output().end(), '\n'), 5);
}

TEST_F(ExitReport, ErrorCodes) {
  const std::pair<int, const char*> cases[] = {{1, "\nErreur : Pas assez de m\202moire :("},
                                               {2, "\nErreur : Mauvais parametres :("},
                                               {3, "\nErreur : Fichier introuvable :("},
                                               {4, ""},
                                               {65537, "\nErreur : Pas assez de m\202moire :("}};
  // Code 4 prints nothing and 65537 gives the same memory message as 1; every code exits with
  // status 0, and a fresh harness per code keeps the outputs apart.
  for (const auto& [code, text] : cases) {
    test::Harness fresh;
    EXPECT_EQ(test::status_of([&] { engine_exit(*fresh, code); }), 0);
    EXPECT_EQ(fresh.output(), text) << code;
  }
}

}  // namespace
}  // namespace tk
