/*
 * Turns JSON into a SimProfile and checks each value as it reads it. Reader walks the tree
 * top-down (the profile, each device with its controls and input signal, then each process with
 * its signal) and throws SimProfileError at the first problem. The message names the source and a
 * key path such as devices[2].controls[0].scope. Absent optional keys take a default, unknown keys
 * are refused, and numbers must lie in a fixed range. fromFile and fromEnvironment only find and
 * parse the JSON before handing it to the same checks.
 */
#include "Platform/Sim/SimProfile.h"

#include <cstdlib>
#include <set>

#include <nlohmann/json.hpp>

#include "Platform/RegularFile.h"
#include "Platform/WavFile.h"

namespace {

using nlohmann::json;

// A profile describes a machine in a few kilobytes; nothing sensible is this large.
constexpr uint64_t maxProfileBytes = uint64_t(16) << 20;

// Reads one profile with a path of keys for error messages.
class Reader {
public:
    explicit Reader(std::string source)
        : source_(std::move(source))
    {
    }

    [[noreturn]] void fail(const std::string& where, const std::string& problem) const
    {
        // With source "p.json", where "devices[0]" and problem "missing \"uid\"" this gives
        // p.json: devices[0]: missing "uid"; an empty where, used for top-level keys, leaves only
        // source and problem.
        throw SimProfileError(source_ + ": " + (where.empty() ? "" : where + ": ") + problem);
    }

    const json& object(const json& j, const std::string& where) const
    {
        if (!j.is_object())
            fail(where, "expected an object");
        return j;
    }

    void onlyKeys(const json& j, const std::string& where, const std::set<std::string>& allowed) const
    {
        // Any key outside allowed fails, so a misspelt optional key is an error rather than
        // silently taking its default.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!allowed.count(it.key()))
                fail(where, "unknown key \"" + it.key() + "\"");
    }

    std::string text(const json& j, const std::string& key, const std::string& where,
        std::optional<std::string> fallback = {}) const
    {
        // A fallback makes the key optional; without one the key is required.
        if (!j.contains(key)) {
            if (fallback)
                return *fallback;
            fail(where, "missing \"" + key + "\"");
        }
        // A present key of the wrong type fails even when a fallback exists.
        if (!j[key].is_string())
            fail(where + "." + key, "expected a string");
        return j[key].get<std::string>();
    }

    bool flag(const json& j, const std::string& key, const std::string& where, bool fallback) const
    {
        if (!j.contains(key))
            return fallback;
        // Only JSON true or false pass; 0, 1 or "yes" fail.
        if (!j[key].is_boolean())
            fail(where + "." + key, "expected true or false");
        return j[key].get<bool>();
    }

    double number(const json& j, const std::string& key, const std::string& where, double fallback,
        double min, double max) const
    {
        // An absent key returns the fallback without the range check.
        if (!j.contains(key))
            return fallback;
        if (!j[key].is_number())
            fail(where + "." + key, "expected a number");
        double v = j[key].get<double>();
        // Written as a negated range test so that NaN, which compares false both ways, also fails.
        if (!(v >= min && v <= max))
            fail(where + "." + key, "out of range");
        return v;
    }

    FourCharCode code(
        const json& j, const std::string& key, const std::string& where, FourCharCode fallback) const
    {
        if (!j.contains(key))
            return fallback;
        // A non-string is reported as "expected a string"; size counts bytes, so a character of
        // several bytes makes the length other than four.
        std::string s = text(j, key, where);
        if (s.size() != 4)
            fail(where + "." + key, "expected four characters");
        // The first character goes into the highest byte: "abcd" gives 0x61626364.
        return FourCharCode(uint8_t(s[0])) << 24 | FourCharCode(uint8_t(s[1])) << 16
            | FourCharCode(uint8_t(s[2])) << 8 | FourCharCode(uint8_t(s[3]));
    }

    FourCharCode scope(const json& j, const std::string& where) const
    {
        // An absent scope means output.
        std::string s = text(j, "scope", where, "output");
        if (s == "output")
            return Scope::output;
        if (s == "input")
            return Scope::input;
        if (s == "global")
            return Scope::global;
        // fail never returns, so no value is needed after it.
        fail(where + ".scope", "expected \"output\", \"input\" or \"global\"");
    }

    // A channel count or a list of per-stream channel counts.
    std::vector<uint32_t> streams(const json& j, const std::string& key, const std::string& where) const
    {
        std::vector<uint32_t> result;
        // An absent key means no streams.
        if (!j.contains(key))
            return result;
        const json& v = j[key];
        auto one = [&](const json& n, const std::string& at) {
            // is_number_unsigned is false for negative and fractional numbers, so -1 and 2.5 fail
            // as well as 65.
            if (!n.is_number_unsigned() || n.get<uint64_t>() > 64)
                fail(at, "expected a channel count from 0 to 64");
            return uint32_t(n.get<uint64_t>());
        };
        // A list gives one stream per item, each with at least one channel: [2, 8] gives {2, 8}
        // and [2, 0] fails.
        if (v.is_array()) {
            for (size_t i = 0; i < v.size(); ++i) {
                uint32_t c = one(v[i], where + "." + key + "[" + std::to_string(i) + "]");
                if (c == 0)
                    fail(where + "." + key + "[" + std::to_string(i) + "]",
                        "a stream needs at least one channel");
                result.push_back(c);
            }
        } else {
            // A single number is one stream of that many channels: 2 gives {2}, while 0 gives no
            // stream at all.
            uint32_t c = one(v, where + "." + key);
            if (c > 0)
                result.push_back(c);
        }
        return result;
    }

    SimSignalSpec signal(const json& j, const std::string& where) const
    {
        object(j, where);
        // All five keys are allowed whatever the type, so one that does not apply to the type is
        // accepted and ignored.
        onlyKeys(j, where, { "type", "frequency", "amplitude", "path", "volume" });
        std::string type = text(j, "type", where);
        if (type == "silence")
            return SimSignalSpec::silence();
        if (type == "tone")
            return SimSignalSpec::tone(number(j, "frequency", where, 440, 1, 24000),
                float(number(j, "amplitude", where, 0.25, 0, 1)));
        if (type == "noise")
            return SimSignalSpec::noise(float(number(j, "amplitude", where, 0.1, 0, 1)));
        if (type == "wav") {
            const std::string path = text(j, "path", where);
            // Checked now: a file that cannot play would only leave the machine silent.
            std::string problem;
            if (!WavFile::read(path, &problem))
                fail(where + ".path", "\"" + path + "\": " + problem);
            return SimSignalSpec::wav(path, float(number(j, "volume", where, 1, 0, 16)));
        }
        fail(where + ".type", "expected \"silence\", \"tone\", \"noise\" or \"wav\"");
    }

    SimControlSpec control(const json& j, const std::string& where) const
    {
        object(j, where);
        onlyKeys(j, where, { "scope", "element", "volume", "mute", "settable" });
        SimControlSpec c;
        c.scope = scope(j, where);
        // The range is checked before the cast, so 1.7 passes and becomes element 1.
        c.element = uint32_t(number(j, "element", where, 0, 0, 64));
        // Volume and mute are assigned only when their key is present, and the check below needs
        // at least one of them.
        if (j.contains("volume"))
            c.volume = float(number(j, "volume", where, 1, 0, 1));
        if (j.contains("mute"))
            c.mute = flag(j, "mute", where, false);
        if (!c.volume && !c.mute)
            fail(where, "a control needs \"volume\" or \"mute\"");
        c.settable = flag(j, "settable", where, true);
        return c;
    }

    SimDeviceSpec device(const json& j, const std::string& where) const
    {
        object(j, where);
        onlyKeys(j, where,
            { "uid", "name", "transport", "input", "output", "nominalRate", "loopback", "present", "controls",
                "inputSignal" });
        SimDeviceSpec d;
        d.uid = text(j, "uid", where);
        // Uniqueness of UIDs is checked by profile, which sees all devices.
        if (d.uid.empty())
            fail(where + ".uid", "must not be empty");
        d.name = text(j, "name", where);
        // An absent transport is "bltn".
        d.transport = code(j, "transport", where, fourCC("bltn"));
        d.inputStreams = streams(j, "input", where);
        d.outputStreams = streams(j, "output", where);
        d.nominalRate = number(j, "nominalRate", where, 48000, 8000, 384000);
        // Read after transport: loopback defaults to true exactly when the transport is "virt",
        // and an explicit value overrides that.
        d.loopback = flag(j, "loopback", where, d.transport == fourCC("virt"));
        d.present = flag(j, "present", where, true);
        // Controls keep their order, and each failure names its index.
        if (j.contains("controls")) {
            if (!j["controls"].is_array())
                fail(where + ".controls", "expected a list");
            for (size_t i = 0; i < j["controls"].size(); ++i)
                d.controls.push_back(
                    control(j["controls"][i], where + ".controls[" + std::to_string(i) + "]"));
        }
        if (j.contains("inputSignal"))
            d.inputSignal = signal(j["inputSignal"], where + ".inputSignal");
        return d;
    }

    SimProcessSpec process(const json& j, const std::string& where) const
    {
        object(j, where);
        onlyKeys(j, where,
            { "pid", "name", "bundleID", "bundlePath", "executablePath", "application", "activationPolicy",
                "playing", "signal" });
        SimProcessSpec p;
        // Without a pid key the fallback 0 is returned unchecked, while an explicit pid must be at
        // least 1; 0 thus means no pid.
        p.pid = int32_t(number(j, "pid", where, 0, 1, 99999999));
        p.name = text(j, "name", where, "");
        p.bundleID = text(j, "bundleID", where, "");
        p.bundlePath = text(j, "bundlePath", where, "");
        p.executablePath = text(j, "executablePath", where, "");
        // Read after bundlePath: a process with a bundle path defaults to an application.
        p.application = flag(j, "application", where, !p.bundlePath.empty());
        p.activationPolicy = text(j, "activationPolicy", where, "regular");
        p.playing = flag(j, "playing", where, false);
        if (j.contains("signal"))
            p.signal = signal(j["signal"], where + ".signal");
        return p;
    }

    SimProfile profile(const json& j) const
    {
        object(j, "");
        onlyKeys(j, "", { "name", "sampleRate", "bufferFrames", "devices", "defaultOutput", "processes" });
        SimProfile p;
        p.name = text(j, "name", "", "custom");
        p.sampleRate = number(j, "sampleRate", "", 48000, 8000, 384000);
        // Fractions are cut by the cast: 512.9 becomes 512.
        p.bufferFrames = uint32_t(number(j, "bufferFrames", "", 512, 16, 8192));
        // The list may be empty, but it must be there.
        if (!j.contains("devices") || !j["devices"].is_array())
            fail("devices", "expected a list of devices");
        std::set<std::string> uids;
        for (size_t i = 0; i < j["devices"].size(); ++i) {
            std::string where = "devices[" + std::to_string(i) + "]";
            p.devices.push_back(device(j["devices"][i], where));
            // A repeated UID fails at its second device, naming that index.
            if (!uids.insert(p.devices.back().uid).second)
                fail(where + ".uid", "duplicate UID \"" + p.devices.back().uid + "\"");
        }
        p.defaultOutput = text(j, "defaultOutput", "", "");
        // An empty defaultOutput means none; any other value must be the UID of a listed device.
        if (!p.defaultOutput.empty() && !uids.count(p.defaultOutput))
            fail("defaultOutput", "no device has the UID \"" + p.defaultOutput + "\"");
        if (j.contains("processes")) {
            if (!j["processes"].is_array())
                fail("processes", "expected a list");
            std::set<int32_t> pids;
            for (size_t i = 0; i < j["processes"].size(); ++i) {
                std::string where = "processes[" + std::to_string(i) + "]";
                p.processes.push_back(process(j["processes"][i], where));
                int32_t pid = p.processes.back().pid;
                // Processes without a pid (0) are exempt, so several may lack one.
                if (pid != 0 && !pids.insert(pid).second)
                    fail(where + ".pid", "duplicate pid " + std::to_string(pid));
            }
        }
        return p;
    }

private:
    std::string source_;
};

}

SimProfile SimProfile::fromJson(const nlohmann::json& json, const std::string& source)
{
    // A fresh Reader per call; source only labels error messages.
    return Reader(source).profile(json);
}

SimProfile SimProfile::fromFile(const std::string& path)
{
    // maxProfileBytes caps the read, and a missing file becomes "cannot be read" while other
    // failures keep RegularFile's own problem text.
    const RegularFile file = RegularFile::read(path, maxProfileBytes);
    if (!file.ok())
        throw SimProfileError(
            path + ": " + (file.status == RegularFile::Status::missing ? "cannot be read" : file.problem()));
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(file.bytes);
    } catch (const nlohmann::json::parse_error& e) {
        // Parse errors become SimProfileError so callers catch one kind of error.
        throw SimProfileError(path + ": not valid JSON (" + e.what() + ")");
    }
    return fromJson(j, path);
}

SimProfile SimProfile::fromEnvironment()
{
    // An unset or empty TAVRINE_SIM selects the built-in profile "default".
    const char* value = std::getenv("TAVRINE_SIM");
    std::string choice = value ? value : "";
    if (choice.empty())
        choice = "default";
    // Built-in names are tried first, before anything is looked up on disk.
    if (auto profile = builtin(choice))
        return *profile;
    // Only a value with a slash or ".json" is read as a file, so a mistyped built-in name lists
    // the valid ones instead of failing as a missing file.
    if (choice.find('/') == std::string::npos && choice.find(".json") == std::string::npos) {
        std::string names;
        // Joined with ", ", so the names read "a, b, c".
        for (const auto& n : builtinNames())
            names += (names.empty() ? "" : ", ") + n;
        throw SimProfileError(
            "TAVRINE_SIM=" + choice + ": no such built-in profile (" + names + ") and not a file path");
    }
    return fromFile(choice);
}
