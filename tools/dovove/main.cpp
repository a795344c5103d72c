// dovove: builds, lists and unpacks the show's library archives.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library.h"

namespace {

void usage(std::FILE* to) {
  std::fputs(
      "usage: dovove pack ARCHIVE FILE...           pack files, each under its base name\n"
      "       dovove list ARCHIVE                   one line per entry: name, offset, size\n"
      "       dovove extract ARCHIVE [NAME...] [-C DIR]\n"
      "                                             write entries out as files (all, or those named)\n"
      "       dovove --help\n"
      "Names have at most 11 characters; an archive holds at most 256 entries.\n",
      to);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    usage(stderr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    usage(stdout);
    return 0;
  }
  const std::string command = args[0];
  if (command == "pack" && args.size() >= 3)
    return tk::dovove::pack(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  if (command == "list" && args.size() == 2) return tk::dovove::list(args[1]);
  if (command == "extract" && args.size() >= 2) {
    std::string folder = ".";
    std::vector<std::string> names;
    for (size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "-C") {
        if (++i == args.size()) {
          usage(stderr);
          return 2;
        }
        folder = args[i];
      } else {
        names.push_back(args[i]);
      }
    }
    return tk::dovove::extract(args[1], names, folder);
  }
  usage(stderr);
  return 2;
}
