// How lists look inside log lines: ["a", "b"]. The store's log lines share the audio layer's form.
#pragma once

#include "Audio/LogFormat.h"

namespace LogText {

using LogFormat::list;

}
