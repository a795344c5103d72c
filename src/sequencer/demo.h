// The show: start-up, the fixed table of 25 steps, and the picture steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tk {

struct Context;

enum class StepKind : uint8_t { Scene, Title, Dissolve, Finale };

// What follows a step: a key check (K), a blank screen (B), a wait for a
// music position (W), or the greeting buffer's life and use.
enum class Then : uint8_t { None, K, B, W, TakeGreeting, Overlay, ReleaseGreeting };

struct AfterStep {
  Then op = Then::None;
  int16_t order = 0;
  int16_t row = 0;
  const char* picture = nullptr;
};

constexpr int STEP_SLOTS = 9;
constexpr int MAX_AFTER = 5;
constexpr int SHOW_STEP_COUNT = 25;

struct ShowStep {
  StepKind kind;
  const char* slots[STEP_SLOTS];  // scenes: argument slots 1 to 9
  const char* pictures[2];        // picture steps: picture (and mask)
  AfterStep after[MAX_AFTER];
};

extern const ShowStep SHOW_STEPS[SHOW_STEP_COUNT];

// An order and a row counted from 0.
struct SongPosition {
  int order = 0;
  int row = 0;
};
// Where the music is when step `number` begins: the position the steps
// before it last wait for.
SongPosition position_before_step(int number);
extern const char* const ARCHIVE_NAME;
extern const char* const MUSIC_FILE_NAME;

// Every file name the show reads from its archive: the table's scenes,
// pictures and information files, the greetings, the credits animation's
// pictures and the floor light.
std::vector<std::string> show_data_files();

// The program: never returns; ends through demo_exit or a fatal end.
[[noreturn]] void demo_main(Context& ctx);

// Plays one step of the table with what follows it.
void play_step(Context& ctx, int number);

}  // namespace tk
