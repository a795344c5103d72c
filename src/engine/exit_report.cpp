#include "engine/exit_report.h"

#include "display/vga.h"
#include "engine/context.h"
#include "engine/program_exit.h"

namespace tk {

void engine_exit(Context& ctx, int code) {
  set_text_mode(ctx);
  switch (static_cast<uint16_t>(code)) {
    case 0: {
      const Camera& c = ctx.scene.camera;
      print(ctx, "\nCAMERA : (%i,%i,%i) -> (%i,%i,%i), \340 = (%i,%i)", c.eye.x, c.eye.y, c.eye.z, c.target.x,
            c.target.y, c.target.z, c.pitch, c.heading);
      const uint32_t start = ctx.player.scene_start_clock;
      print(ctx, "\nTEMPS ECOULE : %i", static_cast<int>((ctx.platform.clock() - start) / 100u));
      print(ctx, "\nNOMBRE D'IMAGES : %i", ctx.player.frame_count);
      if (ctx.platform.clock() != start) {
        const uint32_t elapsed = ctx.platform.clock() - start;
        print(ctx, "\nIMAGES PAR SECONDES : %i",
              static_cast<int>(static_cast<uint32_t>(ctx.player.frame_count) * 100u / elapsed));
      }
      print(ctx, "\nNOMBRE D'OBJETS : %i", ctx.scene.object_count);
      uint32_t faces = 0;
      for (int i = 0; i < ctx.scene.object_count; ++i) faces += ctx.scene.objects[i].face_count;
      print(ctx, "\nNOMBRE DE FACES : %i", static_cast<int16_t>(faces & 0xFFFF));
      break;
    }
    case 1:
      print(ctx, "\nErreur : Pas assez de m\202moire :(");
      break;
    case 2:
      print(ctx, "\nErreur : Mauvais parametres :(");
      break;
    case 3:
      print(ctx, "\nErreur : Fichier introuvable :(");
      break;
    default:
      break;
  }
  end_program(0);
}

}  // namespace tk
