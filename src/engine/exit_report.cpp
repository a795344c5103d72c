/*
 * Ends the program with a report: engine_exit prints statistics or a fixed message for a code and
 * exits with status 0, while fail maps a reported failure's kind to its message and exit status,
 * going back through engine_exit for memory and unwritten files.
 */
#include "engine/exit_report.h"

#include "core/program_exit.h"
#include "display/vga.h"
#include "engine/engine.h"

namespace tk {

void engine_exit(Engine& e, int code) {
  set_text_mode(e.platform);
  // The code is read as 16 bits, so -1 becomes 65535 and, like any unlisted code, prints nothing.
  switch (static_cast<uint16_t>(code)) {
    case 0: {
      const Camera& c = e.scene.camera;
      print(e, "\nCAMERA : (%i,%i,%i) -> (%i,%i,%i), \340 = (%i,%i)", c.eye.x, c.eye.y, c.eye.z, c.target.x,
            c.target.y, c.target.z, c.pitch, c.heading);
      const uint32_t start = e.player.scene_start_clock;
      // Both timing figures count the clock at 100 units a second.
      print(e, "\nTEMPS ECOULE : %i", static_cast<int>((e.platform.clock() - start) / 100u));
      print(e, "\nNOMBRE D'IMAGES : %i", e.player.frame_count);
      // With no time elapsed the rate is skipped rather than divided by zero.
      if (e.platform.clock() != start) {
        const uint32_t elapsed = e.platform.clock() - start;
        print(e, "\nIMAGES PAR SECONDES : %i",
              static_cast<int>(static_cast<uint32_t>(e.player.frame_count) * 100u / elapsed));
      }
      print(e, "\nNOMBRE D'OBJETS : %i", e.scene.object_count);
      uint32_t faces = 0;
      for (int i = 0; i < e.scene.object_count; ++i) faces += e.scene.objects[i].face_count;
      // The sum is shown as a signed 16-bit value: 40000 faces print as -25536.
      print(e, "\nNOMBRE DE FACES : %i", static_cast<int16_t>(faces & 0xFFFF));
      break;
    }
    case 1:
      print(e, "\nErreur : Pas assez de m\202moire :(");
      break;
    case 2:
      print(e, "\nErreur : Mauvais parametres :(");
      break;
    case 3:
      print(e, "\nErreur : Fichier introuvable :(");
      break;
    default:
      break;
  }
  // Every code, printed or not, ends with exit status 0.
  end_program(0);
}

void fail(Engine& e, const Failure& f) {
  const char* name = f.name.c_str();
  switch (f.kind) {
    case FailureKind::None:
    case FailureKind::Memory:
      // Both leave the switch for the memory exit below.
      break;
    case FailureKind::NotWritten:
      // engine_exit never returns, so this does not run into the next case.
      engine_exit(e, 3);
    case FailureKind::FileMissing:
      print(e, "\n%s : fichier introuvable", name);
      end_program(1);
    case FailureKind::LibraryMissing:
      print(e, "\nErreur : Librairie introuvable\n");
      end_program(1);
    case FailureKind::LibraryInvalid:
      print(e, "\nErreur : librairie %s invalide\n", name);
      end_program(1);
    case FailureKind::EntryOutside:
      print(e, "\nErreur : fichier %s hors de la librairie\n", name);
      end_program(1);
    case FailureKind::EntryMissing:
      print(e, "\nErreur : fichier %s introuvable dans la librairie\n", name);
      end_program(1);
    case FailureKind::EntryTooLarge:
      print(e, "\nErreur : fichier %s trop grand\n", name);
      end_program(1);
    case FailureKind::ReadFailed:
      print(e, "\nErreur : lecture de %s impossible\n", name);
      end_program(1);
    case FailureKind::BadPicture:
      print(e, "\nErreur : image %s invalide\n", name);
      end_program(1);
    case FailureKind::InfoTooShort:
      print(e, "\nErreur : fichier d'informations %s trop court\n", name);
      end_program(1);
    case FailureKind::Not3ds:
      // The 3DS cases switch to text mode themselves and exit with status 0.
      set_text_mode(e.platform);
      print(e, "Ce n'est pas un fichier 3DS.\n");
      end_program(0);
    case FailureKind::Bad3ds:
      set_text_mode(e.platform);
      print(e, "\nErreur : fichier 3DS %s invalide (%s)\n", name, f.reason.c_str());
      end_program(0);
  }
  // Memory (None is never passed here).
  engine_exit(e, 1);
}

// No leading newline, so the name continues the current line.
void say_missing(Engine& e, const std::string& name) { print(e, "%s : fichier introuvable", name.c_str()); }

}  // namespace tk
