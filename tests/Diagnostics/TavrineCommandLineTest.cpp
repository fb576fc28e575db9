// The executable's diagnostics switches, run as separate processes on simulated machines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TavrineProcess.h"

namespace {

// Writes into the shared temporary folder under a fixed name, so a later call with the same name
// overwrites the file.
std::string writeProfile(const std::string& name, const std::string& json)
{
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path) << json;
    return path.string();
}

}

TEST(TavrineCommandLine, DevicesOnTheDefaultMachine)
{
    const auto run = runTavrine({ "--devices" });
    EXPECT_EQ(run.status, 0);
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 4u) << run.out;
    const char* expected[] = {
        "\t2in/2out\t虚拟\tBlackHole 2ch\tBlackHole2ch_UID",
        "\t1in/0out\t内建\tBuilt-in Microphone\tBuiltInMicrophoneDevice",
        "\t0in/2out\t内建\tBuilt-in Speakers\tBuiltInSpeakerDevice",
        "\t2in/2out\tUSB\tUSB Audio Interface\tUSBAudioInterface:0001",
    };
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t tab = out[i].find('\t');
        ASSERT_NE(tab, std::string::npos) << out[i];
        // The leading field is a numeric device id. A value of 1 or less fails the check.
        EXPECT_GT(std::stoul(out[i].substr(0, tab)), 1u) << out[i]; // a device id, not the system object
        EXPECT_EQ(out[i].substr(0, tab).find_first_not_of("0123456789"), std::string::npos) << out[i];
        EXPECT_EQ(out[i].substr(tab), expected[i]);
    }
}

// The expected order is Kitchen, speaker 2, Speaker 10. Names compare without case, and embedded
// numbers compare by value, so 2 comes before 10. The device with no channels is left out. Each
// transport code becomes a label, and a device without one is shown as built-in.
TEST(TavrineCommandLine, DevicesInNaturalOrderWithoutChannelLessOnes)
{
    const auto profile = writeProfile("natural.json", R"({
        "devices": [
            {"uid": "s10", "name": "Speaker 10", "output": 2},
            {"uid": "none", "name": "Silent Aggregate", "transport": "grup"},
            {"uid": "s2", "name": "speaker 2", "output": 2, "transport": "hdmi"},
            {"uid": "air", "name": "Kitchen", "output": 2, "transport": "airp"}
        ]
    })");
    const auto run = runTavrine({ "--devices" }, profile);
    EXPECT_EQ(run.status, 0);
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 3u) << run.out;
    EXPECT_NE(out[0].find("\t0in/2out\tAirPlay\tKitchen\tair"), std::string::npos) << out[0];
    EXPECT_NE(out[1].find("\t0in/2out\tHDMI\tspeaker 2\ts2"), std::string::npos) << out[1];
    EXPECT_NE(out[2].find("\t0in/2out\t内建\tSpeaker 10\ts10"), std::string::npos) << out[2];

    // An empty device list prints nothing and still exits 0.
    const auto empty = runTavrine({ "--devices" }, writeProfile("empty.json", R"({"devices": []})"));
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
}

TEST(TavrineCommandLine, DevicesOfAMachineOfTenThousandDevices)
{
    // The machine's clock runs in real time meanwhile: its cost must not grow with idle devices.
    std::string json = R"({"devices": [)";
    for (int i = 0; i < 10000; ++i)
        json += (i ? "," : "") + std::string(R"({"uid": "d)") + std::to_string(i) + R"(", "name": "Device )"
            + std::to_string(i) + R"(", "output": 2})";
    const auto run = runTavrine({ "--devices" }, writeProfile("huge.json", json + "]}"));
    EXPECT_EQ(run.status, 0);
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 10000u);
    EXPECT_TRUE(out.front().ends_with("\t0in/2out\t内建\tDevice 0\td0")) << out.front();
    // Index 10 holds "Device 10" only under numeric-aware ordering. In plain string order, "Device
    // 10" would sit at index 2, right after "Device 1".
    EXPECT_TRUE(out[10].ends_with("\tDevice 10\td10")) << out[10];
    EXPECT_TRUE(out.back().ends_with("\tDevice 9999\td9999")) << out.back();
}

TEST(TavrineCommandLine, ListAppsShowsProfileApplicationsAndItself)
{
    const auto run = runTavrine({ "--listapps" });
    EXPECT_EQ(run.status, 0);
    const auto out = lines(run.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "bundleID\tpid\tpolicy\trunning\tname");
    const std::vector<std::string> rows(out.begin() + 1, out.end());
    // Rows are ordered by name: Chatter, Chatter Helper, Notepad, PID 412, Tavrine, Tunes. A
    // process with no bundle id shows an empty first field, the policy nil and the name "PID 412".
    ASSERT_EQ(rows.size(), 6u) << run.out;
    EXPECT_EQ(rows[0], "org.example.Chatter\t502\tregular\ttrue\tChatter");
    EXPECT_EQ(rows[1], "org.example.Chatter.helper\t504\tprohibited\tfalse\tChatter Helper");
    EXPECT_EQ(rows[2], "org.example.Notepad\t503\tregular\tfalse\tNotepad");
    EXPECT_EQ(rows[3], "\t412\tnil\tfalse\tPID 412");
    // The program's own process, with its own pid.
    EXPECT_TRUE(rows[4].starts_with("com.orsolin.brennet\t")) << rows[4];
    EXPECT_TRUE(rows[4].ends_with("\tregular\tfalse\tTavrine")) << rows[4];
    EXPECT_EQ(rows[5], "org.example.Tunes\t501\tregular\ttrue\tTunes");
}

TEST(TavrineCommandLine, SetVolumeReadsBackInTheSameProcess)
{
    // This sets the output volume on the speakers to 0.25. Element 0 accepts it and reads it back;
    // elements 1 and 2 have no such control.
    const auto run = runTavrine({ "--setvol", "BuiltInSpeakerDevice", "0.25", "out" });
    EXPECT_EQ(run.status, 0);
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 5u) << run.out;
    EXPECT_EQ(out[0], "  elem0: set=0 readback=0.250");
    EXPECT_EQ(out[1], "  elem1: set=2003332927 readback=nil"); // 'who?': no such control
    EXPECT_EQ(out[2], "  elem2: set=2003332927 readback=nil");
    EXPECT_EQ(out[3], "set out vol=0.25 on Built-in Speakers");
    EXPECT_EQ(out[4], "readback=0.25");

    // Each process has a machine of its own: the next one starts from the profile again.
    const auto volumes = runTavrine({ "--volumes" });
    EXPECT_NE(volumes.out.find("Built-in Speakers [BuiltInSpeakerDevice] outvol=0.500 outmute=0\n"),
        std::string::npos)
        << volumes.out;
}

TEST(TavrineCommandLine, SetVolumeRefusals)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // An unknown uid and a missing uid both print "no device". Values that are not finite are
    // refused. The finite -1e60 is reported as -inf.
    const Case cases[] = {
        { { "--setvol", "no-such-uid", "0.5", "out" }, "no device\n" },
        { { "--setvol" }, "no device\n" },
        { { "--setvol", "BuiltInSpeakerDevice", "nan", "out" }, "invalid volume nan\n" },
        { { "--setvol", "BuiltInSpeakerDevice", "inf", "out" }, "invalid volume inf\n" },
        { { "--setvol", "BuiltInSpeakerDevice", "-1e60", "out" }, "invalid volume -inf\n" },
    };
    for (const auto& c : cases) {
        const auto run = runTavrine(c.args);
        EXPECT_EQ(run.status, 2) << c.args.size();
        EXPECT_EQ(run.out, c.out);
    }
}

// An unknown profile name gives a nonzero status, and no mode prints anything.
TEST(TavrineCommandLine, AnUnknownProfileStopsTheProcessBeforeAnyModeRuns)
{
    const auto bad = runTavrine({ "--devices" }, "no-such-profile");
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(bad.out, "");

    // A profile whose player would read /dev/zero is refused, not read until memory runs out.
    const auto endless = runTavrine({ "--devices" },
        writeProfile("endless.json",
            R"({"devices": [], "processes": [{"pid": 9, "playing": true,
                "signal": {"type": "wav", "path": "/dev/zero"}}]})"));
    // This refusal gives exactly status 1 and no output.
    EXPECT_EQ(endless.status, 1);
    EXPECT_EQ(endless.out, "");
}
