// A stepped simulated machine without a loopback device, seen through a RecordingHardware, and a
// tap engine on it, for the tap engine and tap monitor tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Audio/AudioSystem.h"
#include "Audio/TapEngine.h"
#include "Platform/Sim/SimulatedMachine.h"
#include "RecordingHardware.h"

class TapFixture : public ::testing::Test {
protected:
    static constexpr pid_t tunes = 501; // plays 440 Hz at 0.3
    static constexpr pid_t chatter = 502; // plays 880 Hz at 0.3
    static constexpr pid_t notepad = 503; // silent
    static constexpr const char* speakers = "BuiltInSpeakerDevice"; // default output, no inputs
    static constexpr const char* usb = "USBAudioInterface:0001"; // two inputs, two outputs
    static constexpr const char* globalKey = "__system_global__";

    void SetUp() override
    {
        machine = std::make_shared<SimulatedMachine>(*SimProfile::builtin("no-loopback"), mode());
        hardwareSeen = std::make_shared<RecordingHardware>(machine);
        SimulatedMachine::install(machine);
        installHardware(hardwareSeen);
        engine = std::make_unique<TapEngine>();
    }
    void TearDown() override { engine.reset(); }
    virtual SimClockMode mode() const { return SimClockMode::stepped; }

    static std::string keyOf(pid_t pid) { return "/Applications/" + std::to_string(pid) + ".app"; }
    SourceSpec app(pid_t pid) const
    {
        return { keyOf(pid), { machine->processObject(pid) }, false, false, "" };
    }
    static SourceSpec global() { return { globalKey, {}, true, false, "" }; }
    static SourceSpec input(const std::string& uid) { return { "input:" + uid, {}, false, true, uid }; }

    // A pair whose left takes each key's left and whose right takes each key's right.
    static PairSpec pair(const std::vector<std::string>& keys)
    {
        PairSpec p { Uuid::random(), {}, {} };
        for (const std::string& key : keys) {
            p.left.push_back({ key, 0 });
            p.right.push_back({ key, 1 });
        }
        return p;
    }

    StartResult start(
        const std::vector<PairSpec>& pairs, const std::vector<SourceSpec>& sources, bool mute = false)
    {
        engine->pairIDsInOrder.clear();
        for (const PairSpec& p : pairs)
            engine->pairIDsInOrder.push_back(p.id);
        return engine->start("Desk", seed.string(), speakers, "", pairs, sources, mute, {});
    }

    // Devices of ours that are still there.
    static std::vector<std::string> leftoverAggregates()
    {
        std::vector<std::string> uids;
        for (const AudioDeviceInfo& d : AudioSystem::devices()) {
            if (d.uid.starts_with(AudioSystem::publicPrefix))
                uids.push_back(d.uid);
        }
        return uids;
    }

    const Uuid seed = Uuid::random();
    std::shared_ptr<SimulatedMachine> machine;
    std::shared_ptr<RecordingHardware> hardwareSeen;
    std::unique_ptr<TapEngine> engine;
};
