// Every picture of the show: textures with their pages, backgrounds,
// coordinate maps, the picture steps, greetings, the credits animation and
// the smoke sprites.  Pictures shown together share one palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tk::showgen {

// Texture pages and palette colours the scenes name.
constexpr int GARM_BRICKS = 0, GARM_LIVERY = 1, GARM_PAVEMENT = 2, GARM_FLOOR = 3, GARM_METAL = 4,
              GARM_CHROME = 6, GARM_ROOF = 7, GARM_GLASS = 8, GARM_TOWN = 9;
// Flat colours of the station palette.
constexpr int GARM_PILLAR_COLOUR = 200, GARM_CHIMNEY_COLOUR = 227, GARM_IRON_COLOUR = 226, GARM_WHEEL_COLOUR = 198,
              GARM_CAB_COLOUR = 38, GARM_COACH_COLOUR = 42, GARM_ROOF_COLOUR = 232, GARM_WINDOW_COLOUR = 150,
              GARM_SLEEPER_COLOUR = 6, GARM_RAIL_COLOUR = 110, GARM_BRASS_COLOUR = 140;
constexpr int CREDITS_NAMES = 0, CREDITS_GLOW = 1;
constexpr int PKROVA_CHROME = 0, PKROVA_GLASS = 1, PKROVA_DOT_COLOUR = 159;
constexpr int SDM_TERRAIN = 0, SDM_ROCK = 1, SDM_FACADE = 2, SDM_WATER = 3, SDM_CHROME = 4, SDM_SUN = 5,
              SDM_DUNES = 6, SDM_CANYON = 7, SDM_GOLD = 8, SDM_STREETS = 9;
// Flat colours of the flights' palette.
constexpr int SDM_TREE_COLOUR = 6, SDM_TRUNK_COLOUR = 36, SDM_STONE_COLOUR = 205, SDM_RED_COLOUR = 168,
              SDM_WHITE_COLOUR = 220, SDM_LAMP_COLOUR = 190, SDM_HULL_COLOUR = 40, SDM_SAIL_COLOUR = 218,
              SDM_BRIDGE_COLOUR = 200;
constexpr int SDM2_TUNNEL = 0, SDM2_CHROME = 1;
constexpr int LOGMAP_WAVES = 0, LOGMAP_TILE = 1, LOGMAP_CHROME = 3;
constexpr int RECURS_PICTURE = 0, RECURS_GLOW = 1;
constexpr int FASSAF_PLANET = 0, FASSAF_CHROME = 1, FASSAF_STAR_COLOUR = 255;

struct PictureFile {
  std::string name;
  std::vector<uint8_t> pcx;
};

std::vector<PictureFile> build_pictures();

}  // namespace tk::showgen
