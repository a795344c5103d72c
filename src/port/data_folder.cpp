/*
 * Looks for the show's two data files in the current folder first, then in a folder derived from
 * this program's own path, and moves into that folder only when it has them. The starting folder
 * is always returned, or empty when getcwd fails.
 */
#include "port/data_folder.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tk::port {
namespace {

bool has_show(const std::string& folder) {
  return ::access((folder + "/THEKROVA.ZOL").c_str(), R_OK) == 0 &&
         ::access((folder + "/VUZUROZA.VI").c_str(), R_OK) == 0;
}

}  // namespace

std::string installed_data_folder() {
  std::vector<char> path(PATH_MAX + 1);
  // readlink writes no terminating NUL, so the string is built from the returned length n.
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), PATH_MAX);
  if (n <= 0) return "";
  std::string exe(path.data(), static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  // For example, /usr/bin/thekrova gives /usr/bin/../share/thekrova.
  return exe.substr(0, slash) + "/../share/thekrova";
}

std::string enter_data_folder() {
  std::vector<char> cwd(PATH_MAX + 1);
  const std::string start = ::getcwd(cwd.data(), cwd.size()) ? cwd.data() : "";
  // When the current folder has the files, it is kept and no chdir happens.
  if (has_show(".")) return start;
  const std::string installed = installed_data_folder();
  if (!installed.empty() && has_show(installed) && ::chdir(installed.c_str()) != 0) return start;
  return start;
}

}  // namespace tk::port
