// Where the application's resources folder is (the bundle's resources on the original platform).
#pragma once

#include <filesystem>
#include <optional>

namespace AppResources {

// TAVRINE_RESOURCES when set and not empty, else a "Resources" folder next to the executable when
// there is one, else nothing. Looked up on every call.
std::optional<std::filesystem::path> folder();

}
