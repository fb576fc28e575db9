// The program's main thread as a queue: work handed over from other threads (answers of system
// services, finished installations) runs there later, one item at a time.
#pragma once

#include <functional>

namespace MainQueue {

using Work = std::function<void()>;
// How the host runs work on its main thread (the program: its event loop).
using Poster = std::function<void(Work)>;

// Replaces the host's poster; an empty one goes back to the built-in pending list.
void install(Poster poster);
// Whether a host poster is installed.
bool hasPoster();
// Hands the work to the host's poster, or keeps it in the pending list when there is none.
// Callable from any thread.
void post(Work work);
// Runs everything in the pending list on the calling thread (hosts without an event loop, tests);
// how many items ran.
int runPending();

}
