// Small helpers for tests that read the diagnostics log or set environment variables.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "Audio/Log.h"
#include "support/ScopedEnv.h"

// Everything written to the log so far.
inline std::string logText()
{
    Log::flush();
    std::ifstream in(Log::url());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
