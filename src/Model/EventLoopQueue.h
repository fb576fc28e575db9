// The Qt event loop as the program's main queue: work that system services hand back from other
// threads (permission answers, finished driver installations) runs on the main thread's loop.
#pragma once

namespace EventLoopQueue {

// Makes the event loop of the application object the main queue, unless a host installed another
// poster already.
void install();

}
