// Where the show's data are found: the current folder when it holds them,
// else the installed show's folder, found from the program's own place
// (BIN/../share/thekrova), so that an installed show plays from anywhere.
#pragma once

#include <string>

namespace tk::port {

// The installed data folder beside this program's own folder.
std::string installed_data_folder();

// Moves into the installed data folder when the current one lacks the
// show's files and that one has them; returns the folder the program was
// started in (for pictures the user asks for), or empty when unknown.
std::string enter_data_folder();

}  // namespace tk::port
