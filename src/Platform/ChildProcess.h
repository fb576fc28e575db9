// Runs a child process whose standard output and standard error share one pipe. The pipe is read
// while the child runs, so a child that prints more than the pipe holds never stalls.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ChildProcess {

// status: the exit status, or 128 plus the signal number when a signal ended the child.
using Termination = std::function<void(int status, std::string output)>;

// Starts the executable (an absolute path; no search) with the arguments and standard input from
// /dev/null. On success returns nothing and `onTermination` runs exactly once, on a thread of its
// own, after the child ended and the pipe was read to its end. When the child cannot be started,
// returns the failure's description and the handler never runs.
std::optional<std::string> launch(
    const std::string& executable, const std::vector<std::string>& arguments, Termination onTermination);

}
