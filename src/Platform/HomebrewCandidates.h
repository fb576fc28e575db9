// Where Homebrew's command may be installed, in the order to try. Tests replace the list with
// executables of their own so that nothing under /opt or /usr is ever needed.
#pragma once

#include <filesystem>
#include <vector>

namespace HomebrewCandidates {

// "/opt/homebrew/bin/brew", then "/usr/local/bin/brew", unless replaced.
std::vector<std::filesystem::path> list();
void replace(std::vector<std::filesystem::path> candidates);
// Back to the built-in list.
void restore();

}
