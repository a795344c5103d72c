// showgen: makes the show's data from code: the module VUZUROZA.VI and the
// archive THEKROVA.ZOL with every scene, picture and information file the
// show's table names.  The output is the same, byte for byte, on every run.
//
//   showgen OUTPUT_DIR
//   showgen --help | --version
//
// Writes OUTPUT_DIR/THEKROVA.ZOL, OUTPUT_DIR/VUZUROZA.VI, and the loose
// files under OUTPUT_DIR/files/ for inspection by other tools.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "data/pcx_writer.h"
#include "dovove/library.h"
#include "sequencer/context.h"
#include "core/program_exit.h"
#include "engine/setup.h"
#include "icon.h"
#include "music.h"
#include "pictures.h"
#include "platform/headless.h"
#include "scenes.h"
#include "sequencer/demo.h"

namespace fs = std::filesystem;
using namespace tk;
using namespace tk::showgen;

namespace {

constexpr double MARGIN = 0.5;           // seconds a scene ends before its wait's position
constexpr double DISSOLVE_SECONDS = 4.5;  // 256 copies at the display's rate
constexpr double TRANSIT_SECONDS = 6.0;
constexpr double FASSAF_SECONDS = 18.0;
constexpr double KROVA0_SECONDS = 3.0;

uint32_t frames(double seconds) { return static_cast<uint32_t>(std::max(1.0, std::floor(seconds * 10))); }

// Scene lengths from the music's timing: each scene ends shortly before the
// position that the wait after it asks for.
SceneLengths timeline() {
  auto at = seconds_at;
  SceneLengths l;
  auto set = [&](const char* name, double seconds) { l.frames.push_back({name, frames(seconds)}); };
  set("krova0.3ds", KROVA0_SECONDS);
  set("gare.3ds", at(5, 9) - at(1, 8) - MARGIN);
  set("disp.3ds", at(5, 29) - at(5, 9) - MARGIN);
  set("demarre.3ds", at(8, 44) - at(5, 29) - MARGIN);
  set("credits.3ds", (at(18, 3) - at(8, 44) - MARGIN) / 3);
  set("passe1.3ds", at(20, 10) - at(18, 3) - MARGIN);
  set("pkrova.3ds", at(29, 16) - at(20, 10) - DISSOLVE_SECONDS - MARGIN);
  set("sdm0.3ds", at(33, 44) - at(29, 16) - MARGIN);
  set("sdm1.3ds", at(43, 33) - at(33, 44) - MARGIN);
  set("sdm2.3ds", at(45, 38) - at(43, 33) - MARGIN);
  set("sdm3.3ds", at(48, 48) - at(45, 38) - MARGIN);
  set("sdm4.3ds", at(51, 50) - at(48, 48) - MARGIN);
  set("sdm5.3ds", at(55, 35) - at(51, 50) - MARGIN);
  set("transit.3ds", TRANSIT_SECONDS);
  set("logo.3ds", at(65, 36) - at(55, 35) - TRANSIT_SECONDS - MARGIN);
  // One scene file for three greetings: the shortest of their spans.
  set("recurs.3ds", std::min({at(67, 61) - at(65, 36), at(70, 24) - at(67, 61), at(73, 21) - at(70, 24)}) - MARGIN);
  set("disp2.3ds", at(74, 24) - at(73, 21) - MARGIN);
  set("fassaf.3ds", FASSAF_SECONDS);
  return l;
}

bool write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  if (write_file(path.string(), bytes)) return true;
  std::fprintf(stderr, "showgen: cannot write %s\n", path.c_str());
  return false;
}

bool pack(const fs::path& archive, const std::map<std::string, std::vector<uint8_t>>& files) {
  std::vector<dovove::Input> inputs;
  for (const auto& [name, bytes] : files) inputs.push_back({name, bytes});
  std::string error;
  const std::vector<uint8_t> bytes = dovove::build(inputs, error);
  if (bytes.empty()) {
    std::fprintf(stderr, "showgen: %s\n", error.c_str());
    return false;
  }
  return write(archive, bytes);
}

// Makes each information file with the engine's own set-up, from the very
// argument list the show uses, "/info" becoming "/creeinfo".
bool make_info_files(const fs::path& folder, std::map<std::string, std::vector<uint8_t>>& files) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  HeadlessPlatform platform;
  auto ctx = std::make_unique<Context>(platform);
  ctx->options.quiet = true;
  bool ok = true;
  try {
    for (const ShowStep& step : SHOW_STEPS) {
      if (step.kind != StepKind::Scene) continue;
      char slots[ARG_SLOTS][ARG_SLOT_BYTES] = {};
      const char* vector[ARG_SLOTS];
      std::string info;
      for (int i = 0; i < STEP_SLOTS; ++i) {
        const char* text = step.slots[i] ? step.slots[i] : "";
        if (std::strcmp(text, "/info") == 0) {
          text = "/creeinfo";
          info = step.slots[i + 1];
        }
        std::snprintf(slots[1 + i], ARG_SLOT_BYTES, "%s", text);
      }
      std::snprintf(slots[10], ARG_SLOT_BYTES, "/lib");
      std::snprintf(slots[11], ARG_SLOT_BYTES, "%s", ARCHIVE_NAME);
      for (int i = 0; i < ARG_SLOTS; ++i) vector[i] = slots[i];
      // Every scene counts (the credits scenes tell each other apart by
      // it), but each file is made by the first scene that names it.
      const bool wanted = !info.empty() && !files.count(info);
      if (!wanted) {
        for (int i = 1; i <= STEP_SLOTS; ++i)
          if (std::strcmp(vector[i], "/credits") == 0) ++ctx->options.credits_count;
        continue;
      }
      setup_scene(*ctx, ArgList{12, vector});
      release_scene(*ctx);
      files[info] = [&] {
        std::FILE* f = std::fopen(info.c_str(), "rb");
        std::vector<uint8_t> bytes;
        if (!f) return bytes;
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        return bytes;
      }();
      fs::remove(info);
    }
  } catch (const ProgramExit& e) {
    std::fprintf(stderr, "showgen: the engine stopped (status %d):\n%s\n", e.status,
                 platform.text().transcript().c_str());
    ok = false;
  }
  fs::current_path(previous);
  return ok;
}

constexpr const char* USAGE =
    "usage: showgen OUTPUT_DIR\n"
    "       showgen --help | --version\n"
    "\n"
    "Makes the show's data from code: OUTPUT_DIR/THEKROVA.ZOL (scenes, pictures,\n"
    "information files), OUTPUT_DIR/VUZUROZA.VI (the music) and a loose copy of\n"
    "every file under OUTPUT_DIR/files/.  The output is the same on every run.\n"
    "\n"
    "  -h, --help     print this text and stop\n"
    "      --version  print the version and stop\n";

constexpr const char* VERSION = "showgen 2\n";

int usage_error(const char* why) {
  std::fprintf(stderr, "showgen: %s\n%s", why, USAGE);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs(VERSION, stdout);
    return 0;
  }
  if (argc != 2) return usage_error(argc < 2 ? "no output folder given" : "one output folder only");
  // A word that looks like an option is a typing mistake, not a folder to fill
  // (write ./-name for a folder that really starts with a dash).
  if (argv[1][0] == '-') {
    std::fprintf(stderr, "showgen: unknown option %s\n%s", argv[1], USAGE);
    return 2;
  }
  if (argv[1][0] == '\0') return usage_error("the output folder's name is empty");
  const fs::path out = argv[1];
  const fs::path loose = out / "files";
  fs::create_directories(loose);

  std::map<std::string, std::vector<uint8_t>> files;
  for (PictureFile& p : build_pictures()) files[p.name] = std::move(p.pcx);
  for (SceneFile& s : build_scenes(timeline())) files[s.name] = s3d::write(s.scene);
  for (const std::string& name : show_data_files())
    if (!files.count(name) && name.substr(name.size() - 4) != ".inf") {
      std::fprintf(stderr, "showgen: the show needs %s and nothing makes it\n", name.c_str());
      return 1;
    }

  // The information files come from the set-up reading everything else.
  const fs::path work = out / "work";
  fs::create_directories(work);
  if (!pack(work / ARCHIVE_NAME, files) || !make_info_files(work, files)) return 1;
  // The emblem drawn from the finished archive makes the desktop icon.
  if (!showgen::make_icon(work.string(), (out / "thekrova.png").string())) {
    std::fprintf(stderr, "showgen: cannot make the icon in %s\n", out.c_str());
    return 1;
  }
  fs::remove_all(work);

  for (const auto& [name, bytes] : files)
    if (!write(loose / name, bytes)) return 1;
  const std::vector<uint8_t> module = xm::write(compose());
  if (!write(loose / MUSIC_FILE_NAME, module)) return 1;
  // Written under other names and renamed, so a stopped run leaves no half file.
  if (!pack(out / "THEKROVA.tmp", files) || !write(out / "VUZUROZA.tmp", module)) return 1;
  fs::rename(out / "THEKROVA.tmp", out / ARCHIVE_NAME);
  fs::rename(out / "VUZUROZA.tmp", out / MUSIC_FILE_NAME);
  std::printf("showgen: %zu files in %s, music %s\n", files.size(), (out / ARCHIVE_NAME).c_str(),
              (out / MUSIC_FILE_NAME).c_str());
  return 0;
}
