/*
 * Sends work to the installed poster or, with none, to a pending deque that runPending drains in
 * order; one mutex guards both, and install leaves pending items where they are.
 */
#include "Platform/MainQueue.h"

#include <deque>
#include <mutex>

namespace {

std::mutex queueMutex;
MainQueue::Poster poster;
std::deque<MainQueue::Work> pending;

}

void MainQueue::install(Poster newPoster)
{
    std::lock_guard lock(queueMutex);
    poster = std::move(newPoster);
}

bool MainQueue::hasPoster()
{
    std::lock_guard lock(queueMutex);
    return bool(poster);
}

void MainQueue::post(Work work)
{
    Poster current;
    {
        std::lock_guard lock(queueMutex);
        if (!poster) {
            pending.push_back(std::move(work));
            return;
        }
        // The poster is called after the lock is released, so a poster that posts or installs in
        // turn does not block on the mutex.
        current = poster;
    }
    current(std::move(work));
}

int MainQueue::runPending()
{
    int ran = 0;
    for (;;) {
        Work work;
        {
            std::lock_guard lock(queueMutex);
            if (pending.empty())
                return ran;
            // Each item runs outside the lock, so work that posts more while no poster is
            // installed is run by this same call.
            work = std::move(pending.front());
            pending.pop_front();
        }
        work();
        ++ran;
    }
}
