// Profiles: the built-in machines, JSON files and the refusal of malformed ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "SimTestSupport.h"

using namespace simtest;

namespace {

// Writes the content to a temporary file of that name, replacing any earlier one, and returns its
// path.
std::string writeFile(const std::string& name, const std::string& content)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path) << content;
    return path;
}

// Collects the "lnam" text of each device listed under "dev#" on the system object, in list order;
// every device is assumed to have a name.
std::vector<std::string> deviceNames(SimulatedMachine& m)
{
    std::vector<std::string> names;
    for (ObjectID id : ids(m, kSystemObject, "dev#"))
        names.push_back(*text(m, id, "lnam"));
    return names;
}

bool has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

}

TEST(SimProfile, BuiltInProfilesDescribeTheirMachines)
{
    // Every listed built-in name must resolve, while an unknown name gives an empty result.
    for (const std::string& name : SimProfile::builtinNames())
        ASSERT_TRUE(SimProfile::builtin(name)) << name;
    EXPECT_FALSE(SimProfile::builtin("nope"));

    EXPECT_FALSE(has(deviceNames(*stepped("no-loopback")), "BlackHole 2ch"));
    EXPECT_TRUE(has(deviceNames(*stepped("blackhole-16ch")), "BlackHole 16ch"));
    auto fixtures = stepped("fixtures");
    EXPECT_TRUE(has(deviceNames(*fixtures), "Monster Channel"));
    // deviceID must find both UIDs in the fixtures profile, giving a nonzero id for each.
    EXPECT_NE(fixtures->deviceID("Monster-Mic-UID"), 0u);
    EXPECT_NE(fixtures->deviceID("BuiltInSpeakerDevice"), 0u);

    auto noOutputOnly = stepped("no-output-only");
    // Any device with output channels must also have input channels, and a default output UID must
    // still be chosen.
    for (ObjectID id : ids(*noOutputOnly, kSystemObject, "dev#")) {
        if (channels(*noOutputOnly, id, Scope::output) > 0) {
            EXPECT_GT(channels(*noOutputOnly, id, Scope::input), 0u) << *text(*noOutputOnly, id, "lnam");
        }
    }
    EXPECT_FALSE(noOutputOnly->defaultOutputUID().empty());
}

TEST(SimProfile, AJsonFileDescribesAWholeMachine)
{
    // The machine has three devices, one of them absent, and one application process; bufferFrames
    // 256 must carry through to the machine.
    const std::string path = writeFile("studio.json", R"({
        "name": "studio",
        "bufferFrames": 256,
        "devices": [
            {"uid": "spk", "name": "Speaker 10", "output": 2, "controls": [{"scope": "output", "element": 0, "volume": 0.4}]},
            {"uid": "spk2", "name": "Speaker 2", "output": [2, 2], "present": false},
            {"uid": "mic", "name": "Mic", "transport": "usb ", "input": 1, "inputSignal": {"type": "noise", "amplitude": 0.05}}
        ],
        "defaultOutput": "spk",
        "processes": [
            {"pid": 700, "name": "Player", "bundleID": "org.example.Player", "bundlePath": "/Applications/Player.app",
             "playing": true, "signal": {"type": "tone", "frequency": 1000, "amplitude": 0.5}}
        ]
    })");
    SimulatedMachine m(SimProfile::fromFile(path), SimClockMode::stepped);
    EXPECT_EQ(m.bufferFrames(), 256u);
    // spk2 is declared with present false, so it stays out of the list until plugDevice adds it.
    EXPECT_EQ(deviceNames(m), (std::vector<std::string> { "Speaker 10", "Mic" }));
    EXPECT_TRUE(m.plugDevice("spk2"));
    // Its output of [2, 2] is two buffers of 2 channels each, which channels() sums to 4.
    EXPECT_EQ(channels(m, m.deviceID("spk2"), Scope::output), 4u);
    // The transport keeps its trailing space: "usb " is four characters and matches fourCC("usb
    // ").
    EXPECT_EQ(*value<uint32_t>(m, m.deviceID("mic"), "tran"), fourCC("usb "));
    // Process 700 has a bundle ID and a bundle path, and must count as an application.
    EXPECT_TRUE(m.application(700));
    m.step(20);
    // The measured peak equals the tone's 0.5 amplitude even though spk has a 0.4 output volume
    // control, and the frequency must be 1000 Hz within 30.
    EXPECT_NEAR(m.outputStats("spk").peak, 0.5f, 0.01f);
    EXPECT_NEAR(m.outputStats("spk").frequency(), 1000, 30);
}

TEST(SimProfile, MalformedProfilesAreRefusedNamingTheFileAndTheProblem)
{
    struct Case {
        const char* json;
        const char* problem;
    };
    // Each problem must appear as a substring of the message and is mostly a JSON path to the bad
    // value; the scope and signal-type cases give only the path, so their wording after it is not
    // checked.
    const Case cases[] = {
        { "{", "not valid JSON" },
        { "[]", "expected an object" },
        { R"({"devices": 3})", "devices: expected a list of devices" },
        { R"({"devices": [{"name": "x"}]})", "devices[0]: missing \"uid\"" },
        { R"({"devices": [{"uid": "a", "name": "A"}, {"uid": "a", "name": "B"}]})",
            "devices[1].uid: duplicate UID" },
        { R"({"devices": [{"uid": "a", "name": "A", "output": -2}]})",
            "devices[0].output: expected a channel count" },
        { R"({"devices": [{"uid": "a", "name": "A", "transport": "usb"}]})",
            "devices[0].transport: expected four characters" },
        { R"({"devices": [{"uid": "a", "name": "A", "colour": "red"}]})",
            "devices[0]: unknown key \"colour\"" },
        { R"({"devices": [{"uid": "a", "name": "A", "controls": [{"scope": "side", "volume": 1}]}]})",
            "devices[0].controls[0].scope" },
        { R"({"devices": [], "defaultOutput": "ghost"})", "defaultOutput: no device has the UID \"ghost\"" },
        { R"({"devices": [], "processes": [{"signal": {"type": "chirp"}}]})", "processes[0].signal.type" },
        { R"({"devices": [], "processes": [{"pid": 5}, {"pid": 5}]})", "processes[1].pid: duplicate pid 5" },
        { R"({"devices": [], "bufferFrames": 3})", "bufferFrames: out of range" },
    };
    int i = 0;
    for (const Case& c : cases) {
        // Each case gets its own file, numbered from bad0.json, so the path in the message names
        // exactly that case.
        const std::string path = writeFile("bad" + std::to_string(i++) + ".json", c.json);
        try {
            SimProfile::fromFile(path);
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const SimProfileError& e) {
            const std::string message = e.what();
            // rfind at position 0 is a prefix test: the message must start with the file path
            // followed by ": ".
            EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
    }
    // A path that does not exist is refused with the same error type; its text is not checked.
    EXPECT_THROW(SimProfile::fromFile("/nonexistent/profile.json"), SimProfileError);
}

// A profile names files from anywhere: its own path and its WAV signals are read only when they
// are regular files of a sane size, and anything else refuses the profile at once.
TEST(SimProfile, FilesThatAreNoRegularFilesRefuseTheProfileWithoutBlocking)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "profile-odd";
    fs::create_directories(folder / "dir.wav");
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // Each of the three odd paths is tried twice, first as a WAV signal named inside a profile and
    // then as the profile file itself.
    for (const std::string& odd : { (folder / "dir.wav").string(), std::string("/dev/zero"), fifo.string() }) {
        SCOPED_TRACE(odd);
        // The same file name is rewritten on each pass, with the odd path spliced into the
        // signal's path string.
        const std::string path = writeFile("odd-signal.json",
            R"({"devices": [], "processes": [{"pid": 7, "playing": true, "signal": {"type": "wav", "path": ")" + odd
                + R"("}}]})");
        try {
            SimProfile::fromFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const SimProfileError& e) {
            // The message nests the profile path, the JSON path of the field, the quoted odd path
            // and the problem.
            EXPECT_EQ(std::string(e.what()),
                path + ": processes[0].signal.path: \"" + odd + "\": not a regular file");
        }
        try {
            // When the odd path is opened directly as a profile, only that path and the problem
            // are reported.
            SimProfile::fromFile(odd);
            ADD_FAILURE() << "accepted";
        } catch (const SimProfileError& e) {
            EXPECT_EQ(std::string(e.what()), odd + ": not a regular file");
        }
    }
    // A WAV input signal on a device whose file does not exist also refuses the profile; only the
    // error type is checked.
    const std::string missing = writeFile("missing-signal.json",
        R"({"devices": [{"uid": "mic", "name": "Mic", "input": 1, "inputSignal": {"type": "wav", "path": "/nonexistent.wav"}}]})");
    EXPECT_THROW(SimProfile::fromFile(missing), SimProfileError);
    fs::remove_all(folder);
}

TEST(SimProfile, TheEnvironmentChoosesABuiltInProfileOrAFile)
{
    // With TAVRINE_SIM unset the default profile is used; a built-in name selects that profile, a
    // file path is read as JSON, and a value that is neither throws.
    unsetenv("TAVRINE_SIM");
    EXPECT_EQ(SimProfile::fromEnvironment().name, "default");
    setenv("TAVRINE_SIM", "fixtures", 1);
    EXPECT_EQ(SimProfile::fromEnvironment().name, "fixtures");
    setenv("TAVRINE_SIM", writeFile("env.json", R"({"name": "from-file", "devices": []})").c_str(), 1);
    EXPECT_EQ(SimProfile::fromEnvironment().name, "from-file");
    setenv("TAVRINE_SIM", "no-such-profile", 1);
    EXPECT_THROW(SimProfile::fromEnvironment(), SimProfileError);
    // The variable is unset again so that later tests in the process see no choice.
    unsetenv("TAVRINE_SIM");
}

TEST(SimProfile, EveryShippedProfileFileParses)
{
    // TAVRINE_SOURCE_DIR gives the source tree root, and only the .json files in its profiles
    // folder are checked.
    const std::filesystem::path dir = std::filesystem::path(TAVRINE_SOURCE_DIR) / "profiles";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json")
            continue;
        ++files;
        // Each shipped file must both parse and build a stepped machine without throwing.
        EXPECT_NO_THROW(SimulatedMachine(SimProfile::fromFile(entry.path().string()), SimClockMode::stepped))
            << entry.path();
    }
    // At least one file must have been found, so an empty or misplaced folder cannot pass.
    EXPECT_GT(files, 0);
}
