// Listener notifications: device and process lists, default output, dispatchers and removal.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SimTestSupport.h"

using namespace simtest;

namespace {

// Flattens each notification into one entry per changed address. The block captures this, so each
// Recorder must outlive its listener registrations.
struct Recorder {
    std::vector<std::pair<ObjectID, FourCharCode>> seen;
    ListenerBlock block()
    {
        return [this](ObjectID object, const std::vector<PropertyAddress>& changed) {
            for (auto& a : changed)
                seen.push_back({ object, a.selector });
        };
    }
    int count(FourCharCode selector) const
    {
        // Counts entries for one selector across all objects.
        return int(std::count_if(seen.begin(), seen.end(), [&](auto& s) { return s.second == selector; }));
    }
};

}

TEST(SimulatedMachineListeners, PluggingAndUnpluggingFireTheDeviceList)
{
    auto m = stepped();
    Recorder r;
    ListenerToken devices = 0, output = 0;
    ASSERT_EQ(m->addPropertyListener(kSystemObject, { fourCC("dev#") }, nullptr, r.block(), &devices), 0);
    ASSERT_EQ(m->addPropertyListener(kSystemObject, { fourCC("dOut") }, nullptr, r.block(), &output), 0);

    // Unplugging the interface fires "dev#" once and makes its UID unknown.
    ASSERT_TRUE(m->unplugDevice("USBAudioInterface:0001"));
    EXPECT_EQ(r.count(fourCC("dev#")), 1);
    EXPECT_EQ(m->deviceID("USBAudioInterface:0001"), 0u);
    ASSERT_TRUE(m->plugDevice("USBAudioInterface:0001"));
    EXPECT_EQ(r.count(fourCC("dev#")), 2);
    // Plugging in a device that is already present returns false, and the count of 4 below shows
    // it fires nothing.
    EXPECT_FALSE(m->plugDevice("USBAudioInterface:0001")); // already there

    // Unplugging the default output moves the default and says so.
    ASSERT_TRUE(m->unplugDevice("BuiltInSpeakerDevice"));
    // Unplugging the default output fires "dOut" once and moves the default to the interface.
    EXPECT_EQ(r.count(fourCC("dOut")), 1);
    EXPECT_EQ(m->defaultOutputUID(), "USBAudioInterface:0001");
    EXPECT_TRUE(m->setDefaultOutput("BlackHole2ch_UID"));
    EXPECT_EQ(r.count(fourCC("dOut")), 2);
    // The microphone has no outputs, so it cannot become the default.
    EXPECT_FALSE(m->setDefaultOutput("BuiltInMicrophoneDevice")); // no outputs

    SimDeviceSpec later;
    later.uid = "later";
    later.name = "Later";
    later.outputStreams = { 2 };
    m->addDevice(later);
    // 4 = interface unplug and plug (2) + speakers unplug (3) + the added device (4). The failed
    // plug and the default changes added none.
    EXPECT_EQ(r.count(fourCC("dev#")), 4);
    EXPECT_EQ(m->removePropertyListener(kSystemObject, { fourCC("dev#") }, devices), 0);
    // Removing the same token again fails.
    EXPECT_NE(m->removePropertyListener(kSystemObject, { fourCC("dev#") }, devices), 0);
    m->unplugDevice("later");
    // With the "dev#" listener gone, the unplug adds nothing.
    EXPECT_EQ(r.count(fourCC("dev#")), 4);
    m->removePropertyListener(kSystemObject, { fourCC("dOut") }, output);
}

TEST(SimulatedMachineListeners, ProcessesAppearVanishAndChangeTheirPlayingState)
{
    auto m = stepped();
    Recorder list, playing;
    ListenerToken t1 = 0, t2 = 0;
    ASSERT_EQ(m->addPropertyListener(kSystemObject, { fourCC("prs#") }, nullptr, list.block(), &t1), 0);
    ObjectID tunes = m->processObject(501);
    ASSERT_EQ(m->addPropertyListener(tunes, { fourCC("pir?") }, nullptr, playing.block(), &t2), 0);

    m->setProcessPlaying(501, false);
    m->setProcessPlaying(501, false);
    // The second call changes nothing and so fires nothing: one notification in total.
    EXPECT_EQ(playing.count(fourCC("pir?")), 1);
    EXPECT_EQ(*value<uint32_t>(*m, tunes, "pir?"), 0u);

    SimProcessSpec spec;
    spec.name = "New";
    const pid_t pid = m->addProcess(spec);
    EXPECT_GT(pid, 0);
    EXPECT_EQ(list.count(fourCC("prs#")), 1);
    // Relaunching gives a new pid; the old pid no longer maps to a process object.
    const pid_t again = m->relaunchProcess(pid);
    EXPECT_NE(again, pid);
    EXPECT_EQ(m->processObject(pid), 0u);
    EXPECT_NE(m->processObject(again), 0u);
    EXPECT_TRUE(m->removeProcess(again));
    EXPECT_FALSE(m->removeProcess(again));
    // At least three list changes: the addition, the relaunch and the removal.
    EXPECT_GE(list.count(fourCC("prs#")), 3);
    m->removePropertyListener(kSystemObject, { fourCC("prs#") }, t1);
    m->removePropertyListener(tunes, { fourCC("pir?") }, t2);
}

TEST(SimulatedMachineListeners, WildcardListenersSeeVolumeChangesOfTheirDevice)
{
    auto m = stepped();
    Recorder r;
    ListenerToken t = 0;
    ObjectID speakers = m->deviceID("BuiltInSpeakerDevice");
    ASSERT_EQ(
        m->addPropertyListener(speakers, { SimWildcard::selector, SimWildcard::scope, SimWildcard::element },
            nullptr, r.block(), &t),
        0);
    set(*m, speakers, "volm", Scope::output, 0, 0.2f);
    set(*m, speakers, "volm", Scope::output, 0, 0.2f); // unchanged: no notification
    set(*m, speakers, "mute", Scope::output, 0, uint32_t(1));
    // Setting the same volume twice notifies only once; mute is reported separately under its own
    // selector.
    EXPECT_EQ(r.count(fourCC("volm")), 1);
    EXPECT_EQ(r.count(fourCC("mute")), 1);
    m->removePropertyListener(
        speakers, { SimWildcard::selector, SimWildcard::scope, SimWildcard::element }, t);
}

TEST(SimulatedMachineListeners, DeliveriesGoThroughTheDispatcherAndStopWhenRemoved)
{
    auto m = stepped();
    std::vector<std::function<void()>> queue;
    // This dispatcher only queues the work, so nothing reaches the recorder until the test runs
    // the queue.
    Dispatcher queued = [&](std::function<void()> work) { queue.push_back(std::move(work)); };
    Recorder r;
    ListenerToken t = 0;
    ASSERT_EQ(m->addPropertyListener(kSystemObject, { fourCC("dev#") }, queued, r.block(), &t), 0);
    m->unplugDevice("BuiltInMicrophoneDevice");
    m->plugDevice("BuiltInMicrophoneDevice");
    EXPECT_TRUE(r.seen.empty());
    // The unplug and the plug each queued one delivery.
    ASSERT_EQ(queue.size(), 2u);
    queue[0]();
    EXPECT_EQ(r.count(fourCC("dev#")), 1);
    // Removal takes effect for work already queued, which the next call shows.
    ASSERT_EQ(m->removePropertyListener(kSystemObject, { fourCC("dev#") }, t), 0);
    queue[1](); // queued before the removal, never delivered after it
    EXPECT_EQ(r.count(fourCC("dev#")), 1);
}

TEST(SimulatedMachineListeners, RemovalWaitsForADeliveryInProgressAndMayRunInsideIt)
{
    auto m = stepped();
    std::atomic<bool> entered { false }, release { false }, finished { false };
    ListenerToken t = 0;
    ASSERT_EQ(m->addPropertyListener(
                  kSystemObject, { fourCC("dev#") }, nullptr,
                  [&](ObjectID, const std::vector<PropertyAddress>&) {
                      entered = true;
                      while (!release.load())
                          std::this_thread::yield();
                      finished = true;
                  },
                  &t),
        0);
    // The notifier thread blocks inside the listener until release is set.
    std::thread notifier([&] { m->unplugDevice("BuiltInMicrophoneDevice"); });
    while (!entered.load())
        std::this_thread::yield();
    // This starts while the delivery is in progress. Its check shows that removal returned only
    // after the block finished.
    std::thread remover([&] {
        m->removePropertyListener(kSystemObject, { fourCC("dev#") }, t);
        EXPECT_TRUE(finished.load());
    });
    release = true;
    remover.join();
    notifier.join();

    // A block that removes its own listener does not wait for itself.
    ListenerToken self = 0;
    int calls = 0;
    ASSERT_EQ(m->addPropertyListener(
                  kSystemObject, { fourCC("dev#") }, nullptr,
                  [&](ObjectID, const std::vector<PropertyAddress>&) {
                      ++calls;
                      m->removePropertyListener(kSystemObject, { fourCC("dev#") }, self);
                  },
                  &self),
        0);
    // The plug fires the listener, which removes itself. The unplug then finds no listener, so
    // calls stays at 1.
    m->plugDevice("BuiltInMicrophoneDevice");
    m->unplugDevice("BuiltInMicrophoneDevice");
    EXPECT_EQ(calls, 1);
    // Both listeners of this test are gone, including the one removed from the other thread.
    EXPECT_EQ(m->listenerCount(), 0u);
}
