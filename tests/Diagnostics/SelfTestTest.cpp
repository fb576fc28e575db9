// The self-test: its printed steps, its report and its exit status, measured on a stepped machine
// and as the command line runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "Diagnostics/ProbeRun.h"
#include "Diagnostics/SelfTest.h"
#include "DiagnosticsRun.h"
#include "support/FileModes.h"
#include "support/TempFolder.h"

namespace {

// Index i is checked against both the i-th printed step line and the i-th report entry, so the
// order here must match the run.
const std::vector<std::string> stepNames = {
    "运行环境",
    "生成测试音 (440Hz / 48k / 立体声)",
    "启动 afplay 播放测试音",
    "发现 afplay 的音频进程对象",
    "找到 loopback 出口设备",
    "创建 Tap + 混音设备",
    "虚拟设备输入声道 = 2",
    "公开设备注册进系统设备列表",
    "从虚拟设备输入录到测试音能量",
    "销毁后虚拟设备从系统移除",
};

// The printed step lines, each split into mark, name and detail.
struct PrintedStep {
    std::string mark, name, detail;
};

// Collects the leading lines that start with "[" and contain " — ". It stops at the first line
// that does not, which leaves out the blank line and the report line. The mark is the first seven
// bytes, as in "[PASS] ". The name runs up to the dash. The detail starts five bytes after the
// dash, because " — " is a space, a three-byte UTF-8 dash and a space.
std::vector<PrintedStep> printedSteps(const std::vector<std::string>& out)
{
    std::vector<PrintedStep> steps;
    for (const std::string& line : out) {
        const size_t dash = line.find(" — ");
        if (line.rfind("[", 0) != 0 || dash == std::string::npos)
            break;
        steps.push_back({ line.substr(0, 7), line.substr(7, dash - 7), line.substr(dash + 5) });
    }
    return steps;
}

}

TEST(SelfTest, PassesEveryStepOnTheDefaultMachineAndReplacesAnOldReport)
{
    TempFolder folder("selftest");
    const auto report = folder.path() / "report.json";
    // This old report carries a "stale" key, so the key check below shows the file was replaced
    // rather than merged.
    std::ofstream(report) << R"({"ok": true, "stale": true})";

    const auto machine = installSteppedMachine("default");
    // The self-test runs in this process so that it can use the stepped machine; its printed steps
    // are captured from stdout.
    testing::internal::CaptureStdout();
    TavrineRun run;
    run.status = SelfTest::run(report, steppedWait(machine));
    run.out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(run.status, 0) << run.out;
    const auto out = lines(run.out);
    const auto steps = printedSteps(out);
    ASSERT_EQ(steps.size(), 10u) << run.out;
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].mark, "[PASS] ") << run.out;
        EXPECT_EQ(steps[i].name, stepNames[i]);
    }
    EXPECT_EQ(
        steps[1].detail, (std::filesystem::temp_directory_path() / "tavrine-selftest-tone.wav").string());
    EXPECT_EQ(steps[4].detail, "BlackHole 2ch (BlackHole2ch_UID)");
    EXPECT_EQ(steps[6].detail, "实际 2 ch");
    EXPECT_EQ(steps[9].detail, "已移除");
    // Ten step lines, then one blank line, then the line naming the report path.
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(out[10], "");
    EXPECT_EQ(out[11], "报告写入：" + report.string());

    const std::string text = readFile(report);
    const auto json = nlohmann::json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    // By default nlohmann::json keeps object keys sorted, so this comparison checks which keys
    // exist, including that "stale" is gone. The text order is checked separately.
    EXPECT_EQ(
        keys, (std::vector<std::string> { "bundleID", "failures", "finishedAt", "macOS", "ok", "steps" }));
    // Sorted as written, not only as parsed.
    EXPECT_LT(text.find("\"bundleID\""), text.find("\"failures\""));
    EXPECT_LT(text.find("\"macOS\""), text.find("\"ok\""));
    EXPECT_EQ(json["ok"], true);
    EXPECT_EQ(json["failures"], 0);
    EXPECT_EQ(json["bundleID"], "com.orsolin.brennet");
    EXPECT_TRUE(std::regex_match(
        json["finishedAt"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    // In UTC (the tests run far from UTC).
    std::tm finished {};
    std::istringstream(json["finishedAt"].get<std::string>())
        >> std::get_time(&finished, "%Y-%m-%dT%H:%M:%SZ");
    // timegm reads the stamp as UTC. A stamp written in local time would miss the current time by
    // the zone offset, which is far more than 60 seconds.
    EXPECT_LE(std::abs(timegm(&finished) - std::time(nullptr)), 60) << json["finishedAt"];
    ASSERT_EQ(json["steps"].size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(json["steps"][i]["name"], stepNames[i]);
        EXPECT_EQ(json["steps"][i]["ok"], true);
        EXPECT_EQ(json["steps"][i]["detail"], steps[i].detail);
    }
    // The first step's detail starts with the same system version string that the report stores
    // under "macOS".
    EXPECT_EQ(json["steps"][0]["detail"], json["macOS"].get<std::string>() + " · bundle=com.orsolin.brennet");
}

// On the no-loopback profile the first four steps pass. The fifth step, which looks for the
// loopback device, fails and ends the run with status 2.
TEST(SelfTest, WithoutALoopbackDeviceStopsAtTheFifthStep)
{
    TempFolder folder("selftest");
    const auto report = folder.path() / "report.json";
    const auto run = runTavrine({ "--selftest", "--report", report.string() }, "no-loopback");
    EXPECT_EQ(run.status, 2);
    const auto steps = printedSteps(lines(run.out));
    ASSERT_EQ(steps.size(), 5u) << run.out;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(steps[i].mark, "[PASS] ");
    EXPECT_EQ(steps[4].mark, "[FAIL] ");
    EXPECT_EQ(steps[4].detail, "没有 loopback 设备（需 BlackHole）");

    const auto json = nlohmann::json::parse(readFile(report));
    EXPECT_EQ(json["ok"], false);
    EXPECT_EQ(json["failures"], 1);
    ASSERT_EQ(json["steps"].size(), 5u);
    EXPECT_EQ(json["steps"][4]["ok"], false);
}

// A report that could not be written is not announced as written, and a link planted at the
// report's name in a shared folder is replaced, never written through.
TEST(SelfTest, ReportsOnlyAReportItWrote)
{
    TempFolder folder("selftest");
    // The parent folder does not exist, so the report cannot be created.
    const auto missing = folder.path() / "no-such-folder" / "report.json";
    auto run = runTavrine({ "--selftest", "--report", missing.string() }, "no-loopback");
    EXPECT_EQ(run.status, 2);
    const auto out = lines(run.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "报告写入失败：" + missing.string());
    EXPECT_FALSE(std::filesystem::exists(missing));

    const auto victim = folder.path() / "victim.txt";
    std::ofstream(victim) << "keep";
    const auto planted = folder.path() / "planted.json";
    // The report path is a link to another file. After the run, that file must be unchanged and
    // the report path must be a regular file.
    std::filesystem::create_symlink(victim, planted);
    run = runTavrine({ "--selftest", "--report", planted.string() }, "no-loopback");
    EXPECT_EQ(lines(run.out).back(), "报告写入：" + planted.string());
    EXPECT_EQ(readFile(victim), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(planted));
    EXPECT_EQ(nlohmann::json::parse(readFile(planted))["failures"], 1);
}

// A report of ours that was kept private stays so when a run replaces it.
TEST(SelfTest, ANewReportKeepsThePermissionsOfTheOneItReplaces)
{
    TempFolder folder("selftest");
    const auto report = folder.path() / "report.json";
    std::ofstream(report) << R"({"ok": true, "stale": true})";
    // The replaced report's 0600 mode must carry over to the new file.
    ASSERT_EQ(chmod(report.c_str(), 0600), 0);
    const auto run = runTavrine({ "--selftest", "--report", report.string() }, "no-loopback");
    EXPECT_EQ(lines(run.out).back(), "报告写入：" + report.string());
    EXPECT_EQ(nlohmann::json::parse(readFile(report))["failures"], 1);
    EXPECT_EQ(fileMode(report), 0600u);
}

// In a shared folder anyone may leave a file at the report's name; the new report is ours, with
// the permissions of any new file, whatever the old one had.
TEST(SelfTest, AReportLeftByAnotherUserLendsTheNewOneNeitherOwnerNorPermissions)
{
    // Only root can chown a file to another user id.
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can make files of another user";
    // With umask 022 a new file gets 0644. The old file's 0606 mode must not carry over.
    const ScopedUmask umask(022);
    TempFolder folder("selftest");
    const auto report = folder.path() / "report.json";
    std::ofstream(report) << R"({"ok": true, "stale": true})";
    ASSERT_EQ(chown(report.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(report.c_str(), 0606), 0);
    const auto run = runTavrine({ "--selftest", "--report", report.string() }, "no-loopback");
    EXPECT_EQ(lines(run.out).back(), "报告写入：" + report.string());
    EXPECT_EQ(nlohmann::json::parse(readFile(report))["failures"], 1);
    struct stat info { };
    ASSERT_EQ(stat(report.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(info.st_gid, getegid());
    EXPECT_EQ(fileMode(report), 0644u);
}

// The first "--report" that has a following argument decides the path. That argument is taken even
// when it looks like a switch, as "--devices" shows. A trailing "--report" with nothing after it
// falls back. Element 0 is skipped as the executable path.
TEST(SelfTest, ReportPathFollowsTheFirstReportSwitch)
{
    const std::string fallback = "/tmp/tavrine-selftest.json";
    const struct {
        std::vector<std::string> arguments;
        std::string path;
    } cases[] = {
        { { "tavrine", "--selftest" }, fallback },
        { { "tavrine", "--selftest", "--report" }, fallback },
        { { "tavrine", "--report", "a.json", "--selftest", "--report", "b.json" }, "a.json" },
        { { "tavrine", "--selftest", "--report", "--devices" }, "--devices" },
        // The executable's own path is no switch.
        { { "--report", "x", "--selftest" }, fallback },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelfTest::reportPath(c.arguments), c.path) << c.arguments.size();
}
