// A whole simulated machine described as data: its devices, its default output and its audio
// processes. Built-in profiles are chosen by name; others are JSON files (docs/simulated-machine.md).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Platform/HardwareLayer.h"
#include "Platform/Sim/SimSignal.h"

// A volume and/or mute control of one scope and element.
struct SimControlSpec {
    FourCharCode scope = Scope::output;
    uint32_t element = 0;
    std::optional<float> volume;
    std::optional<bool> mute;
    bool settable = true;
};

struct SimDeviceSpec {
    std::string uid;
    std::string name;
    FourCharCode transport = fourCC("bltn");
    std::vector<uint32_t> inputStreams; // channel count of each input stream
    std::vector<uint32_t> outputStreams;
    double nominalRate = 48000;
    bool loopback = false; // what is written to the outputs comes back on the inputs
    bool present = true; // plugged in when the machine starts
    std::vector<SimControlSpec> controls;
    SimSignalSpec inputSignal; // what a physical input hears
};

struct SimProcessSpec {
    int32_t pid = 0; // 0: the machine picks one
    std::string name; // the running application's localized name
    std::string bundleID;
    std::string bundlePath;
    std::string executablePath;
    bool application = true; // has a running-application entry
    std::string activationPolicy = "regular";
    bool playing = false;
    SimSignalSpec signal;
};

class SimProfileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SimProfile {
    std::string name;
    double sampleRate = 48000;
    uint32_t bufferFrames = 512;
    std::vector<SimDeviceSpec> devices;
    std::string defaultOutput; // a device UID; empty: the first physical output device
    std::vector<SimProcessSpec> processes;

    // Parses a profile; `source` names it in error messages. Throws SimProfileError.
    static SimProfile fromJson(const nlohmann::json& json, const std::string& source);
    static SimProfile fromFile(const std::string& path);
    // A built-in profile by name, or nothing.
    static std::optional<SimProfile> builtin(const std::string& name);
    static std::vector<std::string> builtinNames();
    // The loopback driver's device with `channels` channels each way ("BlackHole 2ch", UID
    // "BlackHole2ch_UID", transport 'virt'), as the built-in profiles and driver installations add it.
    static SimDeviceSpec loopbackDevice(uint32_t channels);
    // TAVRINE_SIM: a built-in name or a JSON file path; unset or empty gives "default".
    static SimProfile fromEnvironment();
};
