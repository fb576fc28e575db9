// The canvas banner against the real store: which strips show for which machine and permission
// situation, in their order, and what their buttons set off.
#include "UI/Canvas/CanvasBannerFixture.h"
#include "UI/DrawnText.h"

#include "Platform/ErrorText.h"
#include "UI/Canvas/BannerStrip.h"
#include "UI/Canvas/CanvasBanner.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Window/ContentView.h"
#include "support/FileSizeLimit.h"

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

const QString screenPane = "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
const QString micPane = "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone";

SimulatedPermissions::Script screenMissing(bool requestAnswer = false)
{
    SimulatedPermissions::Script s;
    s.screenCaptureGranted = false;
    s.screenCaptureRequestAnswer = requestAnswer;
    s.requestGrantsPreflight = false; // granted only for the next run
    return s;
}

SimulatedPermissions::Script micDenied()
{
    SimulatedPermissions::Script s;
    s.microphone = MicAuthorization::denied;
    return s;
}

}

class CanvasBannerTest : public CanvasBannerFixture { };

TEST_F(CanvasBannerTest, NothingMissingShowsNoStrip)
{
    showCanvas();
    EXPECT_TRUE(shownStrips().isEmpty());
    EXPECT_EQ(banner().sizeHint().height(), 0);
}

TEST_F(CanvasBannerTest, MissingDriverAndScreenCaptureOfferTheInstallAndScreenCaptureFirst)
{
    addDriverCopy("BlackHole16ch.driver");
    showCanvas("no-loopback", screenMissing());
    EXPECT_EQ(shownStrips(), QStringList({ driverTitle, permissionTitle }));
    EXPECT_EQ(banner().driverStrip()->detail(), "没有它就无法把音频送给其他 App。装好后回来即可使用。");
    EXPECT_EQ(banner().driverStrip()->buttonTitles(), QStringList({ "安装" }));
    EXPECT_EQ(banner().permissionStrip()->detail(),
        "在「隐私与安全性 › 屏幕与系统音频录制」里勾选 Tavrine，然后重启 App。");
    EXPECT_EQ(
        banner().permissionStrip()->buttonTitles(), QStringList({ "请求授权", "打开设置", "重启 App" }));
    saveCanvasPart(banner(), "banner-driver-and-screen-capture");

    press(banner().permissionStrip(), "请求授权");
    EXPECT_EQ(permissions->screenCaptureRequests(), 1);
    press(banner().permissionStrip(), "打开设置");
    EXPECT_EQ(openedURLs(), std::vector<std::string> { screenPane.toStdString() });

    // The Terminal installation; once the driver shows up the restart strip takes the place of
    // the missing-driver strip.
    press(banner().driverStrip(), "安装");
    EXPECT_EQ(store->sinkMessage(), std::optional<std::string>("已打开终端，安装完成后回到这里"));
    machine->completePendingDriverInstalls();
    advance(3);
    settle();
    EXPECT_EQ(shownStrips(), QStringList({ restartTitle, permissionTitle }));
}

TEST_F(CanvasBannerTest, OnlyTheMicrophoneDeniedOffersTheMicrophone)
{
    showCanvas("default", micDenied());
    EXPECT_EQ(shownStrips(), QStringList({ permissionTitle }));
    EXPECT_EQ(banner().permissionStrip()->detail(), "在「隐私与安全性 › 麦克风」里打开 Tavrine。");
    EXPECT_EQ(banner().permissionStrip()->buttonTitles(), QStringList({ "请求麦克风", "打开设置" }));
    saveCanvasPart(banner(), "banner-microphone");

    // A denied microphone can only be changed in the settings: both buttons lead there.
    press(banner().permissionStrip(), "请求麦克风");
    press(banner().permissionStrip(), "打开设置");
    EXPECT_EQ(openedURLs(), std::vector<std::string>(2, micPane.toStdString()));
    EXPECT_EQ(permissions->microphoneRequests(), 0);

    // Granted in the settings and back in the program: the strip goes.
    permissions->setMicrophone(MicAuthorization::authorized);
    store->applicationDidBecomeActive();
    settle();
    EXPECT_TRUE(shownStrips().isEmpty());
}

TEST_F(CanvasBannerTest, BothPermissionsDeniedSpeakOfScreenCaptureFirstThenOfTheMicrophone)
{
    auto both = screenMissing();
    both.microphone = MicAuthorization::denied;
    showCanvas("default", both);
    ASSERT_TRUE(store->micDenied());
    ASSERT_TRUE(store->screenCaptureDenied());
    EXPECT_EQ(shownStrips(), QStringList({ permissionTitle }));
    EXPECT_EQ(banner().permissionStrip()->detail(),
        "在「隐私与安全性 › 屏幕与系统音频录制」里勾选 Tavrine，然后重启 App。");
    EXPECT_EQ(
        banner().permissionStrip()->buttonTitles(), QStringList({ "请求授权", "打开设置", "重启 App" }));
    press(banner().permissionStrip(), "打开设置");
    EXPECT_EQ(openedURLs(), std::vector<std::string> { screenPane.toStdString() });
    saveCanvasPart(banner(), "banner-both-permissions");

    // Screen capture settled: the microphone's turn.
    permissions->setScreenCaptureGranted(true);
    store->applicationDidBecomeActive();
    settle();
    ASSERT_FALSE(store->screenCaptureDenied());
    EXPECT_EQ(banner().permissionStrip()->detail(), "在「隐私与安全性 › 麦克风」里打开 Tavrine。");
    EXPECT_EQ(banner().permissionStrip()->buttonTitles(), QStringList({ "请求麦克风", "打开设置" }));
}

TEST_F(CanvasBannerTest, AccessGrantedForTheNextRunAsksForARelaunch)
{
    showCanvas("default", screenMissing(true));
    press(banner().permissionStrip(), "请求授权");
    ASSERT_TRUE(store->permissionNeedsRestart());
    EXPECT_TRUE(store->screenCaptureDenied());
    EXPECT_EQ(banner().permissionStrip()->detail(),
        "系统里已经授权，但 macOS 需要重启 App 才生效。点「重启 App」即可。");
    EXPECT_EQ(
        banner().permissionStrip()->buttonTitles(), QStringList({ "请求授权", "打开设置", "重启 App" }));
    saveCanvasPart(banner(), "banner-needs-relaunch");

    press(banner().permissionStrip(), "重启 App");
    EXPECT_EQ(relauncher->requests(), (std::vector<std::string> { "start", "quit" }));
}

TEST_F(CanvasBannerTest, AllThreeStackRestartFirstAndGotItHidesTheRestartForGood)
{
    DriverRebootFlag::store(true);
    showCanvas("no-loopback", screenMissing());
    EXPECT_EQ(shownStrips(), QStringList({ restartTitle, driverTitle, permissionTitle }));
    EXPECT_EQ(banner().restartStrip()->detail(), "重启后打开Tavrine，会自动切到 16 声道出口。");
    EXPECT_EQ(banner().restartStrip()->buttonTitles(), QStringList({ "重新检测", "知道了" }));
    saveCanvasPart(banner(), "banner-all-three");

    press(banner().restartStrip(), "重新检测");
    EXPECT_EQ(
        store->sinkMessage(), std::optional<std::string>("还没检测到 BlackHole 16ch，请重启 Mac 后再试"));
    EXPECT_TRUE(banner().restartStrip()->isVisible());

    press(banner().restartStrip(), "知道了");
    EXPECT_EQ(shownStrips(), QStringList({ driverTitle, permissionTitle }));
    EXPECT_FALSE(DriverRebootFlag::stored());

    // The next run reads the same user defaults.
    canvas.reset();
    store.reset();
    makeStore().start();
    showCanvasOf(store->configs().front().id);
    EXPECT_EQ(shownStrips(), QStringList({ driverTitle, permissionTitle }));
}

// "config.json" and "scenes.json" cannot be read and no copy of them can be kept: they are left
// alone, and the window says so until the user has read it.
TEST_F(CanvasBannerTest, UnreadableFilesThatCannotBeKeptTellOnceThatChangesAreNotSaved)
{
    const std::string badConfig = R"([{"name": "Mine", "volume": "loud"}])";
    keepCopy = [](const std::filesystem::path&) { return std::optional<std::filesystem::path>(); };
    startOn([&] {
        writeAppSupportFile("config.json", badConfig);
        writeAppSupportFile("scenes.json", "not json");
    });
    const Uuid first = store->configs().front().id;

    EXPECT_EQ(shownStrips(), QStringList({ unsavedTitle }));
    EXPECT_EQ(banner().unsavedStrip()->detail(),
        "config.json、scenes.json "
        "读不出来，也没能在旁边另存一份；为免覆盖原文件，这次运行中的修改都不会保存。");
    EXPECT_EQ(banner().unsavedStrip()->buttonTitles(), QStringList({ "显示文件", "知道了" }));
    saveCanvasPart(banner(), "banner-unsaved-files");

    store->rename(first, "Renamed");
    settle();
    EXPECT_EQ(FileContents::read(appSupport() / "config.json").bytes, badConfig);
    EXPECT_EQ(shownStrips(), QStringList({ unsavedTitle }));

    press(banner().unsavedStrip(), "显示文件");
    EXPECT_EQ(desktop->revealedFiles(), std::vector { appSupport() / "config.json" });

    // Told once: gone, also from the next canvas; the file stays as it was.
    press(banner().unsavedStrip(), "知道了");
    EXPECT_TRUE(shownStrips().isEmpty());
    store->addDevice();
    showCanvasOf(store->configs().back().id);
    EXPECT_TRUE(shownStrips().isEmpty());
    EXPECT_EQ(FileContents::read(appSupport() / "config.json").bytes, badConfig);
}

// A state file that could not be read at all is named with the cause; files with one cause share
// a sentence, and one that was read but is garbled (no copy kept) keeps its own.
TEST_F(CanvasBannerTest, AStateFileThatCannotBeReadIsNamedWithItsCause)
{
    namespace fs = std::filesystem;
    const auto loop = [](const fs::path& file) { fs::create_symlink(file, file); };
    const auto folder = [](const fs::path& file) { fs::create_directory(file); };
    const auto toDevice = [](const fs::path& file) { fs::create_symlink("/dev/null", file); };
    const auto garbled
        = [this](const fs::path& file) { writeAppSupportFile(file.filename().string(), "garbled"); };
    const QString leftAlone = "；这次运行中不会写入，修改都不会保存。";
    const QString notCopied = " 读不出来，也没能在旁边另存一份；为免覆盖原文件，这次运行中的修改都不会保存。";
    const auto because
        = [](int error) { return QString::fromStdString(" 读不出来（" + ErrorText::cause(error) + "）"); };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> config, scenes;
        QString detail;
    };
    const Case cases[] = {
        { "both loops of links", loop, loop, "config.json、scenes.json" + because(ELOOP) + leftAlone },
        { "a folder and a link to a device", folder, toDevice,
            "config.json" + because(EISDIR) + leftAlone + "\nscenes.json" + because(EINVAL) + leftAlone },
        { "a link to a device and a garbled file", toDevice, garbled,
            "config.json" + because(EINVAL) + leftAlone + "\nscenes.json" + notCopied },
    };
    keepCopy = [](const std::filesystem::path&) { return std::optional<std::filesystem::path>(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOn([&] {
            for (const auto& file : { appSupport() / "config.json", appSupport() / "scenes.json" })
                fs::remove_all(file);
            c.config(appSupport() / "config.json");
            c.scenes(appSupport() / "scenes.json");
        });
        EXPECT_EQ(shownStrips(), QStringList({ unsavedTitle }));
        EXPECT_EQ(banner().unsavedStrip()->detail(), c.detail);
    }
    saveCanvasPart(banner(), "banner-unreadable-causes");
}

// The strip joins a sentence per file into one message, and the names of each sentence keep their
// places in it: drawn, at the canvas's width and in a narrow window, the strip reads what it says.
TEST_F(CanvasBannerTest, EverySentenceOfTheStripIsDrawnWithItsOwnNames)
{
    startOn([&] {
        std::filesystem::create_directory(appSupport() / "config.json");
        writeAppSupportFile("scenes.json", "not json");
    });
    ASSERT_EQ(store->setAsideFiles().size(), 1u);
    const QString copy = QString::fromStdString(store->setAsideFiles().begin()->second.filename().string());
    const QString detail = banner().unsavedStrip()->detail();
    ASSERT_TRUE(
        detail.startsWith("config.json 读不出来（") && detail.contains("\nscenes.json 读不出来，已另存为 "))
        << detail.toStdString();
    ContentView window(*store);
    auto* shown = shownNarrow(window);
    ASSERT_NE(shown, nullptr);
    for (BannerStrip* strip : { banner().unsavedStrip(), shown->banner()->unsavedStrip() }) {
        const QStringList lines = DrawnText::linesOf(*strip->detailLabel());
        EXPECT_EQ(lines.join(QString()).remove(u' '), QString(detail).remove(u'\n').remove(u' '));
        // The second sentence starts a line, and the copy's name is not broken over two.
        const auto drawn = [&](auto holds) { return std::ranges::any_of(lines, holds); };
        EXPECT_TRUE(drawn([](const QString& line) { return line.startsWith("scenes.json 读不出来"); }))
            << lines.join(" / ").toStdString();
        EXPECT_TRUE(drawn([&](const QString& line) { return line.contains(copy); }))
            << lines.join(" / ").toStdString();
    }
    saveShot(window, "banner-two-sentences-narrow-window");
}

// A write of "config.json" or "scenes.json" that fails (a full disk; here a file-size limit) shows
// the same strip, naming the cause, until a write of that file succeeds again.
TEST_F(CanvasBannerTest, AFailedWriteShowsTheStripWithItsCauseUntilAWriteSucceeds)
{
    showCanvas();
    const Uuid id = store->configs().front().id;
    {
        FileSizeLimit full(16);
        store->rename(id, "Renamed");
    }
    settle();
    EXPECT_EQ(shownStrips(), QStringList({ unsavedTitle }));
    EXPECT_EQ(banner().unsavedStrip()->detail(),
        "config.json 写不进去（文件超过了大小上限）；能写入之前，修改都不会保存。");
    saveCanvasPart(banner(), "banner-failed-write");

    press(banner().unsavedStrip(), "显示文件");
    EXPECT_EQ(desktop->revealedFiles(), std::vector { appSupport() / "config.json" });

    store->rename(id, "Saved");
    settle();
    EXPECT_TRUE(shownStrips().isEmpty());
    EXPECT_EQ(ModelFiles::loadConfigs(appSupport() / "config.json").items.front().name, "Saved");
}

// In a window too narrow for a sentence of the strip on one line, the sentence wraps beside the
// buttons and stays whole, rather than running on under them or holding the window wider.
TEST_F(CanvasBannerTest, InANarrowWindowTheStripsSentenceWrapsWhole)
{
    showCanvas();
    canvas.reset();
    {
        FileSizeLimit full(16);
        store->rename(store->configs().front().id, "Renamed");
    }
    ContentView window(*store);
    auto* shown = shownNarrow(window);
    ASSERT_NE(shown, nullptr);
    BannerStrip* strip = shown->banner()->unsavedStrip();
    ASSERT_TRUE(strip->isVisible());
    QWidget* detail = strip->detailLabel();
    const QStringList lines = DrawnText::linesOf(*detail);
    saveShot(window, "banner-narrow-window");

    EXPECT_EQ(window.width(), 700) << "the strip holds the window wider";
    EXPECT_GT(lines.size(), 1);
    const QFontMetrics metrics = detail->fontMetrics();
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), detail->width()) << line.toStdString();
    EXPECT_GE(detail->height(), metrics.height() + (lines.size() - 1) * metrics.lineSpacing());
    EXPECT_LE(detail->mapTo(strip, QPoint(detail->width(), 0)).x(), strip->button("显示文件")->x());
    EXPECT_EQ(lines.join(QString()).remove(u' '), strip->detail().remove(u' '));
}

// "知道了" hides the strip but forgets nothing: the file is still written again, and a failure
// of another file brings the strip back naming both files, until the writes succeed.
TEST_F(CanvasBannerTest, DismissedFailedWritesStayAndAnotherFileFailingShowsBoth)
{
    showCanvas();
    const Uuid id = store->configs().front().id;
    const auto sentence = [](const std::string& file) {
        return QString::fromStdString(
            file + " 写不进去（" + ErrorText::cause(EFBIG) + "）；能写入之前，修改都不会保存。");
    };
    {
        FileSizeLimit full(16);
        store->savePreset("FullScene");
        settle();
        ASSERT_EQ(banner().unsavedStrip()->detail(), sentence("scenes.json"));

        press(banner().unsavedStrip(), "知道了");
        EXPECT_TRUE(shownStrips().isEmpty());
        advance(RouterStore::writeRetryInterval.count()); // a retry that fails again is no news
        settle();
        EXPECT_TRUE(shownStrips().isEmpty());

        store->rename(id, "Renamed");
        settle();
    }
    EXPECT_EQ(shownStrips(), QStringList({ unsavedTitle }));
    EXPECT_EQ(banner().unsavedStrip()->detail(), sentence("config.json") + "\n" + sentence("scenes.json"));

    advance(RouterStore::writeRetryInterval.count());
    settle();
    EXPECT_TRUE(shownStrips().isEmpty());
    EXPECT_EQ(ModelFiles::loadConfigs(appSupport() / "config.json").items.front().name, "Renamed");
    ASSERT_EQ(ModelFiles::loadPresets(appSupport() / "scenes.json").items.size(), 1u);
    EXPECT_EQ(ModelFiles::loadPresets(appSupport() / "scenes.json").items.front().name, "FullScene");
}

// A file that fails again for another cause shows the new cause, in the store's list, in the log
// and in the strip, and a new cause brings a dismissed strip back; so does the same cause once a
// write of the file has succeeded since ("知道了" forgets the failure as it stood, not the file).
TEST_F(CanvasBannerTest, AFileThatFailsAgainForAnotherCauseShowsTheNewCause)
{
    showCanvas();
    const Uuid id = store->configs().front().id;
    const auto config = appSupport() / "config.json";
    const auto sentence = [](int error) {
        return QString::fromStdString(
            "config.json 写不进去（" + ErrorText::cause(error) + "）；能写入之前，修改都不会保存。");
    };
    const auto failWithFullDisk = [&](const std::string& name) {
        FileSizeLimit full(16);
        store->rename(id, name);
    };
    failWithFullDisk("Renamed");
    settle();
    ASSERT_EQ(banner().unsavedStrip()->detail(), sentence(EFBIG));

    // Now the file is a link that leads nowhere.
    std::filesystem::remove(config);
    std::filesystem::create_symlink(home / "nowhere" / "config.json", config);
    store->rename(id, "Renamed again");
    settle();
    EXPECT_EQ(store->failedWrites(), (std::map<std::filesystem::path, int> { { config, ENOENT } }));
    EXPECT_EQ(shownStrips(), QStringList({ unsavedTitle }));
    EXPECT_EQ(banner().unsavedStrip()->detail(), sentence(ENOENT));
    EXPECT_NE(
        logText().find("config.json not written: " + std::string(std::strerror(ENOENT))), std::string::npos)
        << logText();

    press(banner().unsavedStrip(), "知道了");
    ASSERT_TRUE(shownStrips().isEmpty());
    std::filesystem::remove(config);
    failWithFullDisk("Renamed once more");
    settle();
    EXPECT_EQ(shownStrips(), QStringList({ unsavedTitle }));
    EXPECT_EQ(banner().unsavedStrip()->detail(), sentence(EFBIG));

    press(banner().unsavedStrip(), "知道了");
    store->rename(id, "Saved");
    settle();
    ASSERT_TRUE(store->failedWrites().empty());
    EXPECT_TRUE(shownStrips().isEmpty());
    failWithFullDisk("Held back again");
    settle();
    EXPECT_EQ(shownStrips(), QStringList({ unsavedTitle }));
    EXPECT_EQ(banner().unsavedStrip()->detail(), sentence(EFBIG));
}

// A state file whose link leads nowhere (into a synced folder that is not there, say) is told at
// start, config.json and scenes.json alike, until the link leads somewhere (the folder is
// mounted): then the strip goes by itself. A link into a folder that is there is not told at all.
TEST_F(CanvasBannerTest, AStateFileLinkThatLeadsNowhereIsToldAtStartUntilItLeadsSomewhere)
{
    for (const std::string file : { "config.json", "scenes.json" }) {
        SCOPED_TRACE(file);
        const auto folder = home / "Unmounted";
        std::filesystem::remove_all(folder);
        startOn([&] {
            for (const char* name : { "config.json", "scenes.json" })
                std::filesystem::remove(appSupport() / name);
            std::filesystem::create_symlink(folder / file, appSupport() / file);
        });
        EXPECT_EQ(shownStrips(), QStringList({ unsavedTitle }));
        EXPECT_EQ(banner().unsavedStrip()->detail(),
            QString::fromStdString(file + " 写不进去（文件或文件夹不存在）；能写入之前，修改都不会保存。"));
        if (file == "scenes.json")
            saveCanvasPart(banner(), "banner-link-to-nowhere");

        std::filesystem::create_directories(folder);
        advance(RouterStore::writeRetryInterval.count());
        settle();
        EXPECT_TRUE(shownStrips().isEmpty());

        // At the next start the folder is there.
        startOn([] {});
        EXPECT_TRUE(shownStrips().isEmpty());
    }
}

// The strip names the real cause of a failed write in its own words, whatever it is.
TEST_F(CanvasBannerTest, AFailedWriteNamesItsCauseInWords)
{
    showCanvas();
    const Uuid id = store->configs().front().id;
    const auto config = appSupport() / "config.json";
    const auto folder = appSupport() / "a-folder";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        std::function<void()> spoil;
        QString cause;
    };
    const Case cases[] = {
        { "a loop of links",
            [&] {
                std::filesystem::create_symlink("loop-b.json", config);
                std::filesystem::create_symlink("config.json", appSupport() / "loop-b.json");
            },
            "链接绕成了圈" },
        { "a link to a folder", [&] { std::filesystem::create_symlink(folder, config); },
            "那里是一个文件夹" },
        { "a link to a name too long for any folder",
            [&] { std::filesystem::create_symlink(folder / std::string(300, 'n'), config); }, "文件名太长" },
        { "a link that leads nowhere",
            [&] { std::filesystem::create_symlink(folder / "gone" / "config.json", config); },
            "文件或文件夹不存在" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(config);
        std::filesystem::remove(appSupport() / "loop-b.json");
        c.spoil();
        store->rename(id, c.name);
        settle();
        EXPECT_EQ(shownStrips(), QStringList({ unsavedTitle }));
        EXPECT_EQ(banner().unsavedStrip()->detail(),
            "config.json 写不进去（" + c.cause + "）；能写入之前，修改都不会保存。");
    }
}

// A state file in no stored format is copied aside and the program starts anew without it; the
// strip names the file and its copy, "显示文件" shows the copy, and "知道了" hides the strip for
// the rest of the run (changes are saved meanwhile).
TEST_F(CanvasBannerTest, AFileSetAsideIsToldWithItsCopyUntilGotIt)
{
    namespace fs = std::filesystem;
    // A device whose gain was edited by hand beyond what a double holds.
    fs::create_directories(appSupport());
    VirtualDeviceConfig edited;
    edited.name = "Edited";
    edited.sourceGains = { { "__system_global__", 0.25 } };
    ASSERT_TRUE(ModelFiles::saveConfigs(appSupport() / "config.json", { edited }));
    std::string hugeGain = FileContents::read(appSupport() / "config.json").bytes;
    const auto at = hugeGain.find("0.25");
    ASSERT_NE(at, std::string::npos) << hugeGain;
    hugeGain.replace(at, 4, "1e309");

    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
    };
    const Case cases[] = {
        { "a config.json that is not JSON", "config.json", "not json" },
        { "a config.json with a gain beyond a double", "config.json", hugeGain },
        { "a scenes.json that is not JSON", "scenes.json", "[{\"name\": " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOn([&] {
            for (const auto& entry : fs::directory_iterator(appSupport()))
                if (entry.path().filename().string().find(".json") != std::string::npos)
                    fs::remove(entry.path());
            writeAppSupportFile(c.file, c.bytes);
        });
        ASSERT_EQ(store->configs().size(), 1u);
        EXPECT_EQ(store->configs().front().name, "Tavrine");
        EXPECT_TRUE(store->presets().empty());

        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(appSupport()))
            if (entry.path().filename().string().starts_with(c.file + ".unreadable-"))
                copies.push_back(entry.path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(FileContents::read(copies[0]).bytes, c.bytes);
        EXPECT_EQ(shownStrips(), QStringList({ QString(CanvasBanner::setAsideTitle) }));
        EXPECT_EQ(banner().unsavedStrip()->detail(),
            QString::fromStdString(
                c.file + " 读不出来，已另存为 " + copies[0].filename().string() + "；这次从头开始。"));
        const QString setAside = banner().unsavedStrip()->detail();
        saveCanvasPart(banner(), "banner-set-aside");

        // A change that cannot be saved as well: that is what the strip is about first.
        {
            FileSizeLimit full(16);
            store->rename(store->configs().front().id, "Held back");
        }
        settle();
        EXPECT_EQ(shownStrips(), QStringList({ unsavedTitle }));
        EXPECT_EQ(banner().unsavedStrip()->detail().section('\n', 0, 0), setAside);
        store->rename(store->configs().front().id, "Saved");
        settle();
        EXPECT_EQ(shownStrips(), QStringList({ QString(CanvasBanner::setAsideTitle) }));

        press(banner().unsavedStrip(), "显示文件");
        EXPECT_EQ(desktop->revealedFiles().back(), copies[0]);

        press(banner().unsavedStrip(), "知道了");
        EXPECT_TRUE(shownStrips().isEmpty());
        store->addDevice();
        store->savePreset("Evening");
        showCanvasOf(store->configs().back().id);
        EXPECT_TRUE(shownStrips().isEmpty());
        EXPECT_EQ(ModelFiles::loadConfigs(appSupport() / "config.json").items.size(), 2u);
        EXPECT_EQ(ModelFiles::loadPresets(appSupport() / "scenes.json").items.size(), 1u);
    }
}
