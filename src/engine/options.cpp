/*
 * Parses the engine's command line into EngineOptions. A table pairs each slash word with how many
 * following entries it consumes and a function that sets the matching fields, and parse_options
 * walks the entries from 3 onward, matching each against the table. Numbers go through
 * parse_number, which ends the engine with status 2 on any non-digit. ArgList reads entries that
 * are out of range or null as empty text, so an option at the end of the line gets empty
 * arguments. reset_options returns the options to their defaults between scenes and keeps the
 * run-long fields.
 */
#include "engine/options.h"

#include <cstring>

#include "core/program_exit.h"
#include "engine/engine.h"
#include "engine/exit_report.h"

namespace tk {

const char* ArgList::operator[](int i) const {
  // Index count itself is still read. With count 3, index 4 gives "", and so do a negative index,
  // a null vector or a null entry.
  if (i < 0 || i > count || !vector || !vector[i]) return "";
  return vector[i];
}

const char* const ENGINE_BANNER =
    " FALGOR \376 moteur 3D temps r\202el \376 THEKROVA                        (c) 1996-2026";

void reset_options(EngineOptions& o) {
  // A default-built set takes over the four run-long fields and then replaces the old set whole,
  // so every other field, strings included, goes back to its default; a credits_count of 2, for
  // example, survives.
  EngineOptions fresh;
  fresh.blur1_strength = o.blur1_strength;
  fresh.precalc_rate = o.precalc_rate;
  fresh.credits_count = o.credits_count;
  fresh.quiet = o.quiet;
  o = std::move(fresh);
}

int16_t parse_number(Engine& engine, const char* text) {
  uint32_t acc = 0;  // wraps like the 32-bit accumulator it stands for
  for (const char* p = text; *p; ++p) {
    // An empty text has no digits and gives 0.
    if (*p < '0' || *p > '9') engine_exit(engine, 2);
    acc = acc * 10u + static_cast<uint32_t>(*p - '0');
  }
  // Only the low 16 bits are kept: "70000" gives 70000 & 0xFFFF = 4464, and "40000" gives 40000,
  // which reads as -25536 once it is in 16 bits.
  return static_cast<int16_t>(acc & 0xFFFF);
}

namespace {

// One option word: how many entries it takes and what it does with them.
struct OptionWord {
  const char* word;
  // The number of entries after the word that the option consumes; apply gets the index of the
  // first of them.
  int arguments;
  void (*apply)(Engine& engine, const ArgList& args, int first);
};

void set_maps(EngineOptions& o, const ArgList& a, int i) {
  o.map_x_file = a[i];
  o.map_y_file = a[i + 1];
}

const OptionWord OPTION_WORDS[] = {
    {"/b1", 1,
     [](Engine& c, const ArgList& a, int i) {
       auto& o = c.options;
       o.blur1 = true;
       o.clear_each_frame = false;
       o.blur1_strength = parse_number(c, a[i]);
       // parse_number has already ended the engine on any non-digit, so only the upper limit is
       // checked here.
       if (o.blur1_strength > 255) engine_exit(c, 2);
     }},
    {"/b2", 0, [](Engine& c, const ArgList&, int) { c.options.blur2 = true; }},
    {"/focale", 1, [](Engine& c, const ArgList& a, int i) { c.options.focal_length = parse_number(c, a[i]); }},
    {"/trans", 3,
     [](Engine& c, const ArgList& a, int i) {
       c.options.transp_red = parse_number(c, a[i]);
       c.options.transp_green = parse_number(c, a[i + 1]);
       c.options.transp_blue = parse_number(c, a[i + 2]);
     }},
    {"/f1", 1,
     [](Engine& c, const ArgList& a, int i) {
       auto& o = c.options;
       o.bg_static = true;
       o.clear_each_frame = false;
       o.background_file = a[i];
     }},
    {"/f2", 1,
     [](Engine& c, const ArgList& a, int i) {
       auto& o = c.options;
       // /f2 turns off a static background that an earlier /f1 may have set; /f3, /f4 and /passe
       // turn off both the static and the scrolling background.
       o.bg_static = false;
       o.bg_scroll = true;
       o.clear_each_frame = false;
       o.background_file = a[i];
     }},
    {"/f3", 2,
     [](Engine& c, const ArgList& a, int i) {
       auto& o = c.options;
       o.bg_static = o.bg_scroll = false;
       o.bg_deform = true;
       o.clear_each_frame = false;
       set_maps(o, a, i);
     }},
    {"/f4", 2,
     [](Engine& c, const ArgList& a, int i) {
       auto& o = c.options;
       o.bg_static = o.bg_scroll = false;
       o.bg_wave = true;
       o.clear_each_frame = false;
       set_maps(o, a, i);
     }},
    {"/passe", 2,
     [](Engine& c, const ArgList& a, int i) {
       auto& o = c.options;
       o.bg_static = o.bg_scroll = false;
       o.floor_mode = true;
       o.clear_each_frame = false;
       set_maps(o, a, i);
     }},
    {"/loop", 0, [](Engine& c, const ArgList&, int) { c.options.loop = true; }},
    {"/precalc", 1,
     [](Engine& c, const ArgList& a, int i) {
       c.options.precalc = true;
       // The rate also sets how many frames precalculate_frames stores and the scene time of each
       // one.
       c.options.precalc_rate = parse_number(c, a[i]);
       if (c.options.precalc_rate > 50) engine_exit(c, 2);
     }},
    {"/scene1", 1,
     [](Engine& c, const ArgList& a, int i) {
       c.options.logo_overlay = true;
       c.options.background_file = a[i];
     }},
    {"/creeinfo", 1,
     [](Engine& c, const ArgList& a, int i) {
       c.options.write_info = true;
       c.options.info_file = a[i];
     }},
    {"/info", 1,
     [](Engine& c, const ArgList& a, int i) {
       c.options.read_info = true;
       c.options.info_file = a[i];
     }},
    {"/loupe", 2,
     [](Engine& c, const ArgList& a, int i) {
       c.options.loupe = true;
       set_maps(c.options, a, i);
     }},
    {"/capture", 0, [](Engine& c, const ArgList&, int) { c.options.capture = true; }},
    {"/demomode", 0, [](Engine& c, const ArgList&, int) { c.options.quiet = true; }},
    {"/credits", 0,
     [](Engine& c, const ArgList&, int) {
       c.options.clear_each_frame = false;
       c.options.credits = true;
       // The count survives reset_options, so set-up loads the credits pictures only at the first
       // /credits scene, and release_scene frees them at the third.
       ++c.options.credits_count;
     }},
    {"/lib", 1, [](Engine& c, const ArgList& a, int i) { c.options.library_file = a[i]; }},
};

}  // namespace

int parse_options(Engine& engine, const ArgList& args) {
  // Entries 1 and 2 are positional; a missing one reads as empty.
  engine.options.scene_file = args[1];
  engine.options.texture_file = args[2];
  int i = 3;
  while (i <= args.count) {
    // Every word is tried in table order; after a match the later words
    // look at the last entry the option consumed.
    for (const OptionWord& w : OPTION_WORDS) {
      if (std::strcmp(args[i], w.word) != 0) continue;
      w.apply(engine, args, i + 1);
      i += w.arguments;
    }
    // Entries that no table word matches are passed over one at a time. With "a b /b1 10 /loop"
    // (count 5), /b1 at 3 reads 10 from entry 4 and moves i to 4, ++i gives 5, /loop matches
    // there, and the scan stops at 6.
    ++i;
  }
  // The result is at least count + 1; an option whose arguments run past the list can make it
  // larger.
  return i;
}

void print_usage(Engine& engine) {
  static const char* const LINES[] = {
      "\nUSAGE: FALGOR <fichier.3DS> <fichier.PCX> [options]\n",
      "\n Options :",
      "\n /b1 <force [0..255]> : Blur Type 1 (scenes fond noir)",
      "\n /b2 : Blur Type 2 (scenes avec fond)",
      "\n /focale <valeur> : Focale (defaut=256)",
      "\n /f1 <fond.PCX> : fond statique 320x200",
      "\n /f2 <fond.PCX> : fond scroll 640x400",
      "\n /f3 <x.PCX> <y.PCX> : fond d\202form\202",
      "\n /trans < r v b (max 63)> : couleur transparence dft = 63 63 63",
      "\n /precalc <images/sec>",
      "\n /loop : boucle l'animation",
      "\n /creeinfo <fichierinfos> : cree un fichier d'informations",
      "\n /info     <fichierinfos> : utilise un fichier d'informations",
      "\n /capture : derniere img -> map 0",
      "\n /loupe <x.PCX> <Y.PCX>   : pour les mioppes ",
      "\n /lib <librairie> : utilise une librairie cree avec DOVOVE",
  };
  for (const char* line : LINES) print(engine, "%s", line);
  // The last newline ends the final usage line before the program stops with status 1.
  print(engine, "\n");
  end_program(1);
}

}  // namespace tk
