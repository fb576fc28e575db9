// Small helpers for tests that read the diagnostics log or set environment variables.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Audio/Log.h"

// Everything written to the log so far.
inline std::string logText()
{
    Log::flush();
    std::ifstream in(Log::url());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : name_(name)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() { unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
};
