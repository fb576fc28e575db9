/*
 * Runs the self-test of the mixer road. A tone file is written and played by afplay, its audio
 * process object is looked up and a loopback sink is found. A DeviceEngine then taps that one
 * process into a public device, whose channel count, listing, levels and removal after stop are
 * checked. Run records each check as a JSON step and a printed PASS or FAIL line; a failure among
 * the early checks ends the run through finish, which stops any engine and writes the report.
 * Waits go through the given ProbeWait, so a test can step time instead of sleeping.
 */
#include "Diagnostics/SelfTest.h"

#include "Diagnostics/ProbeText.h"
#include "Diagnostics/ProbeWait.h"
#include "Diagnostics/TonePlayer.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sys/utsname.h>

#include <nlohmann/json.hpp>

#include "Audio/AudioSystem.h"
#include "Audio/CAError.h"
#include "Audio/DeviceEngine.h"
#include "Audio/ToneWriter.h"
#include "Platform/AtomicFile.h"
#include "Platform/RunningApplications.h"

namespace {

constexpr const char* defaultReportPath = "/tmp/tavrine-selftest.json";

// The process's own argument list, as the kernel keeps it.
std::vector<std::string> processArguments()
{
    // The kernel's list ends each argument with a NUL byte, and the loop cuts at each one, so
    // three NUL-ended arguments give three strings; an unreadable file gives none, and with it the
    // default report path.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find('\0', start);
        arguments.push_back(all.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return arguments;
}

std::string operatingSystemVersion()
{
    utsname names {};
    // A failing uname gives "unknown" instead of empty names.
    if (uname(&names) != 0)
        return "unknown";
    return std::string(names.sysname) + " " + names.release;
}

std::string bundleIdentifier()
{
    // An empty identifier is reported as "nil".
    const std::string identifier = runningApplications().mainBundleIdentifier();
    return identifier.empty() ? "nil" : identifier;
}

std::string utcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    char text[32];
    // strftime returns the count of characters written; the 20-character form fits in 32 bytes,
    // and a result that did not fit would give an empty text.
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc));
}

// Collects the steps and the failure count of one self-test run and writes its report at the end.
class Run {
public:
    explicit Run(std::filesystem::path reportPath)
        : reportPath_(std::move(reportPath))
        // The new report keeps the permissions of an earlier one of ours.
        , reportOwnership_(FileOwnership::of(reportPath_, FileOwnership::Whose::ownOnly))
    {
        // A report left by an earlier run must not be taken for this run's when writing fails.
        std::error_code error;
        // symlink_status looks at the name itself, so a link planted there is removed rather than
        // followed; directories and other kinds are left alone, and errors are ignored.
        const auto kind = std::filesystem::symlink_status(reportPath_, error).type();
        if (kind == std::filesystem::file_type::regular || kind == std::filesystem::file_type::symlink)
            std::filesystem::remove(reportPath_, error);
    }

    // Returns ok so a caller can end the run on the first failed check in one condition.
    bool step(const std::string& name, bool ok, const std::string& detail)
    {
        steps_.push_back({ { "name", name }, { "ok", ok }, { "detail", detail } });
        std::cout << (ok ? "[PASS] " : "[FAIL] ") << name << " — " << detail << std::endl;
        if (!ok)
            ++failures_;
        return ok;
    }

    // Ends the run: the engine stops, the report is written; gives the exit status.
    int finish()
    {
        // Nothing of the engine may outlive the run into the process's exit.
        if (engine)
            engine->stop();
        const nlohmann::json report = {
            { "ok", failures_ == 0 },
            { "failures", failures_ },
            { "macOS", operatingSystemVersion() },
            { "bundleID", bundleIdentifier() },
            { "steps", steps_ },
            { "finishedAt", utcNow() },
        };
        bool written = false;
        // dump throws on strings that are not valid UTF-8, and that counts as an unwritten report.
        try {
            written = AtomicFile::writeAs(reportPath_, report.dump(2) + "\n", reportOwnership_);
        } catch (const nlohmann::json::exception&) {
            written = false;
        }
        std::cout << "\n" << (written ? "报告写入：" : "报告写入失败：") << reportPath_.string() << std::endl;
        // Exit status 2 when any step failed, else 0.
        return failures_ > 0 ? 2 : 0;
    }

    // Set by the run once it starts an engine, so finish can stop it.
    std::unique_ptr<DeviceEngine> engine;

private:
    std::filesystem::path reportPath_;
    std::optional<FileOwnership> reportOwnership_;
    nlohmann::json steps_ = nlohmann::json::array();
    int failures_ = 0;
};

std::optional<AudioProcessInfo> findProcess(pid_t pid)
{
    for (const AudioProcessInfo& process : AudioSystem::processes())
        if (process.pid == pid)
            return process;
    return std::nullopt;
}

std::optional<AudioDeviceInfo> listedDevice(const std::string& uid)
{
    for (const AudioDeviceInfo& device : AudioSystem::devices())
        if (device.uid == uid)
            return device;
    return std::nullopt;
}

}

namespace SelfTest {

bool writeTone(const std::filesystem::path& to, double seconds, double sampleRate, double frequency)
{
    return ToneWriter::writeTone(to, seconds, sampleRate, frequency);
}

std::string reportPath(const std::vector<std::string>& arguments)
{
    // Index 0 is the program itself; a trailing "--report" with no value falls back to the
    // default.
    for (size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i] == "--report")
            return i + 1 < arguments.size() ? arguments[i + 1] : defaultReportPath;
    return defaultReportPath;
}

std::optional<AudioDeviceInfo> findLoopbackSink()
{
    // The first listed device with at least one input and one output channel whose transport is
    // the "virt" code.
    for (const AudioDeviceInfo& device : AudioSystem::devices())
        if (device.inputChannels >= 1 && device.outputChannels >= 1 && device.transport == fourCC("virt"))
            return device;
    return std::nullopt;
}

void runAndExit()
{
    std::exit(SelfTest::run(std::filesystem::absolute(reportPath(processArguments())), sleepSeconds));
}

int run(const std::filesystem::path& reportPath, const ProbeWait& wait)
{
    Run run(reportPath);

    const std::string bundle = bundleIdentifier();
    run.step("运行环境", true, operatingSystemVersion() + " · bundle=" + bundle);

    const std::filesystem::path tone = TonePlayer::temporaryFolder() / "tavrine-selftest-tone.wav";
    if (!run.step("生成测试音 (440Hz / 48k / 立体声)", writeTone(tone, 4, 48000, 440), tone.string()))
        return run.finish();

    std::string launchError;
    const TonePlayer player = TonePlayer::play("0.6", tone, &launchError);
    if (!run.step("启动 afplay 播放测试音", player.pid() > 0,
            player.pid() > 0 ? "pid=" + std::to_string(player.pid()) : launchError))
        return run.finish();

    std::optional<AudioProcessInfo> process = findProcess(player.pid());
    // Up to 51 lookups with 0.1 s between them, which makes the 5 s of waiting that the failure
    // detail reports.
    for (int look = 1; !process && look < 51; ++look) {
        wait(0.1);
        process = findProcess(player.pid());
    }
    if (!run.step("发现 afplay 的音频进程对象", process.has_value(),
            process ? "objectID=" + std::to_string(process->objectID) : "等待 5 秒未出现"))
        return run.finish();

    const auto sink = findLoopbackSink();
    if (!run.step("找到 loopback 出口设备", sink.has_value(),
            sink ? sink->name + " (" + sink->uid + ")" : "没有 loopback 设备（需 BlackHole）"))
        return run.finish();

    // One pair takes the test source's channel 0 to the left and channel 1 to the right; the
    // source is only afplay's process object.
    PairSpec pair;
    pair.id = Uuid::random();
    pair.left = { { "test", 0 } };
    pair.right = { { "test", 1 } };
    SourceSpec source;
    source.key = "test";
    source.processObjectIDs = { process->objectID };
    run.engine = std::make_unique<DeviceEngine>();
    StartResult started;
    // A CAError from start fails the creation step and ends the run; finish still stops the partly
    // built engine.
    try {
        started = run.engine->start(
            "Tavrine Selftest", "selftest", "", sink->uid, { pair }, { source }, true, { { "test", 1.0 } });
    } catch (const CAError& error) {
        run.step("创建 Tap + 混音设备", false, error.description());
        return run.finish();
    }
    run.step("创建 Tap + 混音设备", true,
        "public=" + std::to_string(started.aggregateID) + " in=" + std::to_string(started.inputChannels)
            + "ch out=" + std::to_string(started.outputChannels) + "ch");

    // The single stereo pair should give the virtual device exactly two input channels.
    run.step("虚拟设备输入声道 = 2", started.inputChannels == 2,
        "实际 " + std::to_string(started.inputChannels) + " ch");

    const std::string uid = run.engine->aggregateUID();
    std::optional<AudioDeviceInfo> listed = listedDevice(uid);
    // Up to 20 lookups and 19 waits of 0.1 s, about 1.9 s for the device to be listed.
    for (int look = 1; !listed && look < 20; ++look) {
        wait(0.1);
        listed = listedDevice(uid);
    }
    run.step("公开设备注册进系统设备列表", listed.has_value(),
        "uid=" + uid + " 输入 " + std::to_string(listed ? listed->inputChannels : 0) + " ch");

    float maxLevel = 0;
    float maxPeak = 0;
    for (int reading = 0; reading < 60; ++reading) { // 3 s, one reading every 0.05 s
        const DeliveryLevels levels = run.engine->deliveryLevels();
        for (float level : levels.levels)
            maxLevel = std::max(maxLevel, level);
        for (float peak : levels.peak)
            maxPeak = std::max(maxPeak, peak);
        wait(0.05);
    }
    // Passes when the largest level is above 0.003; the peak is only reported.
    run.step("从虚拟设备输入录到测试音能量", maxLevel > 0.003,
        ProbeText::format("maxRMS=%.4f peak=%.4f", double(maxLevel), double(maxPeak)));

    // The engine stops before the removal check, so the device should leave the list.
    run.engine->stop();
    // Without a public device there was nothing to remove, so nothing was shown to be removed.
    const bool hadPublicDevice = started.aggregateID != kUnknownObject && !uid.empty();
    bool present = hadPublicDevice && AudioSystem::device(uid).has_value();
    // Rechecks up to 19 times, 0.1 s apart, while the device is still present.
    for (int check = 1; present && check < 20; ++check) {
        wait(0.1);
        present = AudioSystem::device(uid).has_value();
    }
    // Three details: no public device, still present after the wait, or removed.
    run.step("销毁后虚拟设备从系统移除", hadPublicDevice && !present,
        !hadPublicDevice ? "没有公开设备"
            : present    ? "仍存在"
                         : "已移除");

    return run.finish();
}
}
