// dovove: builds, lists and unpacks the show's library archives.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "library.h"

namespace {

constexpr const char* VERSION = "dovove 1.1 (thekrova)";

// Writes the help text to standard output when help was asked for, or to standard error after a
// usage mistake.
void usage(std::FILE* to) {
  std::fputs(
      "usage: dovove pack ARCHIVE FILE...           pack files, each under its base name\n"
      "       dovove list ARCHIVE                   one line per entry: name, offset, size\n"
      "       dovove extract ARCHIVE [NAME...] [-C DIR] [-k]\n"
      "                                             write entries out as files (all, or those named)\n"
      "         -C DIR                              into DIR instead of the current folder\n"
      "         -k, --keep-old-files                leave files that already exist as they are\n"
      "         --                                  every later argument is a NAME\n"
      "       dovove --help | --version\n"
      "Names have at most 11 characters; an archive holds at most 256 entries.\n",
      to);
}

// Adds the tool's prefix only to a non-empty message, then prints the usage; returns 2, which
// differs from the 1 the commands return on failure.
int usage_error(const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "dovove: %s\n", message.c_str());
  usage(stderr);
  return 2;
}

// Dispatches on the first argument, and each command also checks its argument count; a mismatch
// falls through to the final usage error, so "list a b" (three arguments) exits with 2.
int run(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error("");
  if (args[0] == "--help" || args[0] == "-h") {
    usage(stdout);
    return 0;
  }
  if (args[0] == "--version") {
    std::printf("%s\n", VERSION);
    return 0;
  }
  const std::string command = args[0];
  if (command == "pack" && args.size() >= 3)
    return tk::dovove::pack(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  if (command == "list" && args.size() == 2) return tk::dovove::list(args[1]);
  if (command == "extract" && args.size() >= 2) {
    std::string folder = ".";
    bool keep_old = false;
    bool options_done = false;
    std::vector<std::string> names;
    for (size_t i = 2; i < args.size(); ++i) {
      const std::string& a = args[i];
      // An empty argument, one not starting with '-', or anything after "--" is an entry name, so
      // "-- -k" asks for an entry named -k, while a lone "-" is an unknown option.
      if (options_done || a.empty() || a[0] != '-') {
        names.push_back(a);
      } else if (a == "--") {
        options_done = true;
      } else if (a == "-k" || a == "--keep-old-files") {
        keep_old = true;
      } else if (a == "-C") {
        // Takes the next argument as the folder even when it starts with '-'.
        if (++i == args.size()) return usage_error("-C needs a folder");
        folder = args[i];
      } else {
        return usage_error("unknown option '" + tk::dovove::printable(a) + "'");
      }
    }
    // An empty names list makes extract write every entry.
    return tk::dovove::extract(args[1], names, folder, keep_old);
  }
  return usage_error("");
}

}  // namespace

// argv[0] is left out, so run sees the command as args[0].
int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    // Out of memory on a huge archive, and the like: a message, not an abort.
    std::fprintf(stderr, "dovove: %s\n", e.what());
    return 1;
  }
}
