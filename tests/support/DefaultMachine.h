// Names on the default simulated machine that the store and editor tests use.
#pragma once

#include "Model/SourceKey.h"

#include <string>

inline const std::string tunes = "/Applications/Tunes.app"; // plays 440 Hz at 0.3
inline const std::string chatter = "/Applications/Chatter.app"; // plays 880 Hz at 0.3
inline const std::string speakers = "BuiltInSpeakerDevice"; // the default output
inline const std::string wholeSystem = SourceKey::systemGlobal;
