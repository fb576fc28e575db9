// Starts a program that is not our child: it runs in a session of its own and keeps running when
// this process ends (a new instance of the program itself, for instance).
#pragma once

#include "Platform/ProcessLauncher.h"

#include <string>
#include <vector>

// `argv` is the full argument vector, its first item included. The pid of the started program, or
// the reason it could not start (then pid is 0).
LaunchResult launchDetached(const std::string& executable, const std::vector<std::string>& argv);
