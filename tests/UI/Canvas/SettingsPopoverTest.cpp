// The device settings popover against the real store: what each section shows for the machine and
// the device, and what its controls change while the popover stays open.
#include "UI/DeviceCanvasFixture.h"
#include "UI/DrawnText.h"

#include "Audio/SinkInstaller.h"
#include "Audio/SteppedMachine.h"
#include "Platform/LoginItemService.h"
#include "UI/Canvas/CanvasArea.h"
#include "UI/Canvas/CanvasFooter.h"
#include "UI/Canvas/CanvasHeader.h"
#include "UI/Canvas/DriverInstallSection.h"
#include "UI/Canvas/SettingsPopover.h"
#include "UI/Controls/ControlButton.h"
#include "UI/Controls/ElidedComboBox.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Controls/ToggleSwitch.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>

namespace {

// A login item the system refuses to register.
class RefusingLoginItems : public LoginItemService {
public:
    LoginItemStatus status() override { return LoginItemStatus::notRegistered; }
    std::optional<std::string> registerApp() override { return "Operation not permitted"; }
    std::optional<std::string> unregisterApp() override { return std::nullopt; }
};

}

class SettingsPopoverTest : public DeviceCanvasFixture {
protected:
    void TearDown() override
    {
        installLoginItemService(nullptr);
        DeviceCanvasFixture::TearDown();
    }

    SettingsPopover* openSettings()
    {
        QTest::mouseClick(canvas->header()->settingsButton(), Qt::LeftButton);
        settle();
        SettingsPopover* popover = canvas->header()->settingsPopover();
        EXPECT_TRUE(popover && popover->isVisible());
        return popover;
    }

    static QStringList entries(QComboBox* picker)
    {
        QStringList list;
        for (int i = 0; i < picker->count(); ++i)
            list << picker->itemText(i);
        return list;
    }

    // Chooses the entry with the keyboard, as a user would.
    static void choose(QComboBox* picker, const QString& entry)
    {
        const int target = picker->findText(entry);
        ASSERT_GE(target, 0) << entry.toStdString();
        while (picker->currentIndex() != target)
            QTest::keyClick(picker, picker->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        settle();
    }
};

TEST_F(SettingsPopoverTest, ClockEntriesMarkDevicesWithInputsAndTheChoiceReachesTheStore)
{
    showCanvas();
    SettingsPopover* popover = openSettings();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(canvas->header()->showSettings());
    QComboBox* picker = popover->clockPicker();
    EXPECT_EQ(picker->width(), 220);

    // Every device with outputs, in the store's order; a device with inputs carries the warning.
    QStringList expected;
    for (const auto& d : store->outputDevices())
        expected << QString::fromStdString(d.name) + (d.inputChannels > 0 ? "（含输入，不推荐）" : "");
    EXPECT_EQ(entries(picker), expected);
    EXPECT_TRUE(expected.contains("USB Audio Interface（含输入，不推荐）"));
    EXPECT_TRUE(expected.contains("Built-in Speakers"));
    EXPECT_FALSE(entries(picker).join(",").contains("Built-in Microphone"));
    saveShot(*popover, "settings-popover");

    choose(picker, "Built-in Speakers");
    EXPECT_EQ(device().clockDeviceUID, "BuiltInSpeakerDevice");
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(picker->currentText(), "Built-in Speakers");

    // The default clock, or a device not offered: nothing is marked.
    for (const std::string uid : { "", "NoSuchDevice" }) {
        store->setClock(deviceID(), uid);
        settle();
        EXPECT_EQ(picker->currentIndex(), -1) << uid;
    }
}

// The running device's public and mixer aggregates and a leftover of an earlier version are in the
// store's device list; the picker offers none of them, and a clock stored on one shows as unavailable.
TEST_F(SettingsPopoverTest, TheClockPickerOffersNoneOfTheProgramsOwnDevices)
{
    showCanvas();
    const SimDeviceSpec leftover = audiotest::leftoverSpec("Tavrine Old");
    machine->addDevice(leftover);
    store->refreshEnvironment();
    settle();
    const auto publicUID = store->aggregateUID(deviceID());
    ASSERT_TRUE(publicUID);
    for (const std::string& own : { *publicUID, leftover.uid })
        ASSERT_TRUE(std::ranges::any_of(store->devices(), [&](const auto& d) { return d.uid == own; }))
            << own;
    ASSERT_TRUE(
        std::ranges::any_of(store->devices(), [](const auto& d) { return d.name == "Tavrine Mixer"; }));

    SettingsPopover* popover = openSettings();
    ASSERT_TRUE(popover);
    QComboBox* picker = popover->clockPicker();
    const QStringList offered
        = { "BlackHole 2ch（含输入，不推荐）", "Built-in Speakers", "USB Audio Interface（含输入，不推荐）" };
    EXPECT_EQ(entries(picker), offered);
    for (const QString& entry : offered) {
        choose(picker, entry);
        EXPECT_FALSE(AudioSystem::isOwnDevice(device().clockDeviceUID)) << device().clockDeviceUID;
        EXPECT_EQ(canvas->area()->footer()->statusText(), "运行中");
    }

    for (const std::string& own : { *publicUID, leftover.uid }) {
        store->setClock(deviceID(), own);
        settle();
        EXPECT_EQ(picker->currentIndex(), -1) << own;
        EXPECT_EQ(canvas->area()->footer()->statusText(), "时钟设备不可用，请重新选择") << own;
    }
}

// The closed box is 220 wide: a chosen device whose entry is wider shows on one line with an
// ellipsis, its name as far as the box allows and the warning giving way first, so that two long
// names that differ only at their ends stay apart. What the box draws is that shortened text, not
// the whole entry cut off at the arrow.
TEST_F(SettingsPopoverTest, TheClosedPickerShortensTheChosenEntryNameFirst)
{
    const std::string stem = "USB Audio Interface Professional Monitor Outputs ";
    struct Case {
        std::string name;
        bool inputs;
    };
    const Case cases[] = {
        { "Studio Desk Interface 16", true },
        { stem + "1-2", false },
        { stem + "3-4", false },
        { stem + "5-6", true },
    };
    showCanvas();
    for (const Case& c : cases) {
        SimDeviceSpec device;
        device.uid = c.name;
        device.name = c.name;
        device.outputStreams = { 2 };
        if (c.inputs)
            device.inputStreams = { 2 };
        machine->addDevice(device);
    }
    store->refreshEnvironment();
    SettingsPopover* popover = openSettings();
    ASSERT_TRUE(popover);
    ElidedComboBox* picker = popover->clockPicker();
    const QFontMetrics metrics = picker->fontMetrics();
    QStringList closed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromStdString(c.name);
        const QString entry = name + (c.inputs ? "（含输入，不推荐）" : "");
        choose(picker, entry);
        ASSERT_EQ(device().clockDeviceUID, c.name);
        const QString shown = picker->shownText();
        EXPECT_EQ(DrawnText::linesOf(*picker), QStringList { shown });
        closed << shown;
        EXPECT_LE(metrics.horizontalAdvance(shown), picker->labelWidth()) << shown.toStdString();
        ASSERT_GT(metrics.horizontalAdvance(entry), picker->labelWidth())
            << "the entry is wider than the box";
        EXPECT_TRUE(shown.contains("…")) << shown.toStdString();
        if (metrics.horizontalAdvance(name + "…") <= picker->labelWidth())
            EXPECT_TRUE(shown.startsWith(name)) << shown.toStdString();
        else
            EXPECT_TRUE(shown.startsWith(name.left(8))) << shown.toStdString();
    }
    saveShot(*popover, "settings-popover-long-clock-name");
    EXPECT_EQ(closed.removeDuplicates(), 0) << closed.join(" | ").toStdString();
}

TEST_F(SettingsPopoverTest, FolderLoginAndMuteSectionsShowAndChangeWhatTheStoreHolds)
{
    showCanvas();
    SettingsPopover* popover = openSettings();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->folderPath()->text(), "~/Music/Tavrine");
    EXPECT_TRUE(std::filesystem::is_directory(home / "Music" / "Tavrine")) << "opening made the folder";
    QTest::mouseClick(popover->openFolderButton(), Qt::LeftButton);
    EXPECT_EQ(desktop->openedFiles(), std::vector<std::filesystem::path> { home / "Music" / "Tavrine" });

    EXPECT_FALSE(popover->muteSwitch()->isOn());
    QTest::mouseClick(popover->muteSwitch(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(device().muteSources);
    EXPECT_TRUE(popover->muteSwitch()->isOn());
    QTest::mouseClick(popover->muteSwitch(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(device().muteSources);
    EXPECT_FALSE(popover->muteSwitch()->isOn());
    EXPECT_FALSE(savedJson()[0]["muteSources"]);

    EXPECT_FALSE(popover->launchSwitch()->isOn());
    EXPECT_EQ(popover->launchNote()->text(), "登录时自动运行，虚拟设备随系统就绪");
    QTest::mouseClick(popover->launchSwitch(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(store->launchAtLogin());
    EXPECT_TRUE(popover->launchSwitch()->isOn());
    QTest::mouseClick(popover->launchSwitch(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(popover->launchSwitch()->isOn());

    // A refusal: the system's words in orange, and the switch back where the system has it.
    installLoginItemService(std::make_shared<RefusingLoginItems>());
    QTest::mouseClick(popover->launchSwitch(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(store->launchAtLoginMessage());
    EXPECT_EQ(popover->launchNote()->text().toStdString(), *store->launchAtLoginMessage());
    EXPECT_FALSE(popover->launchSwitch()->isOn());
    EXPECT_TRUE(popover->isVisible());
    saveShot(*popover, "settings-popover-login-refused");
}

TEST_F(SettingsPopoverTest, SplitNeedsTwoSourcesAndClosesThePopover)
{
    showCanvas();
    SettingsPopover* popover = openSettings();
    ASSERT_TRUE(popover);
    ASSERT_EQ(device().allSourceKeys().size(), 1u);
    EXPECT_FALSE(popover->splitButton()->isEnabled());
    QTest::mouseClick(popover->splitButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(store->configs().size(), 1u);
    EXPECT_TRUE(popover->isVisible());

    store->addSource(deviceID(), tunes);
    settle();
    EXPECT_TRUE(popover->splitButton()->isEnabled());
    QTest::mouseClick(popover->splitButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(canvas->header()->showSettings());
    EXPECT_EQ(store->configs().size(), 3u);
    EXPECT_FALSE(device().enabled);
}

TEST_F(SettingsPopoverTest, PerSourceSectionShowsOnlyWhileNoLoopbackDriverIsInstalled)
{
    showCanvas();
    EXPECT_FALSE(openSettings()->perSourceSection()->isVisible());

    showCanvas("no-loopback");
    SettingsPopover* popover = openSettings();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(popover->perSourceSection()->isVisible());
    DriverInstallSection* install = popover->installSection();
    for (const QString title : { "用 Homebrew 安装", "下载页", "复制命令" })
        EXPECT_TRUE(install->button(title) && install->button(title)->isVisible()) << title.toStdString();
    saveShot(*popover, "settings-popover-no-driver");

    // Whatever the clipboard held, only the command is left on it.
    auto* before = new QMimeData;
    before->setText("old");
    before->setHtml("<b>old</b>");
    QApplication::clipboard()->setMimeData(before);
    QTest::mouseClick(install->button("复制命令"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "brew install blackhole-16ch");
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasHtml());

    QTest::mouseClick(install->button("下载页"), Qt::LeftButton);
    EXPECT_EQ(desktop->openedURLs(), std::vector<std::string> { SinkInstaller::downloadPage });

    // The driver shows up: the section and its divider go while the popover stays open.
    const int tall = popover->height();
    const int wide = popover->width();
    expectHangsBelow(popover, canvas->header()->settingsButton());
    machine->addPendingDriverInstall("BlackHole2ch.driver");
    machine->completePendingDriverInstalls();
    advance(5);
    settle();
    EXPECT_TRUE(popover->isVisible());
    EXPECT_FALSE(popover->perSourceSection()->isVisible());
    EXPECT_LT(popover->height(), tall);
    // Narrower too, and still centred under its button as far as the screen allows.
    EXPECT_LT(popover->width(), wide);
    expectHangsBelow(popover, canvas->header()->settingsButton());
}

TEST_F(SettingsPopoverTest, AggregateUIDOrADashForASwitchedOffDevice)
{
    showCanvas();
    SettingsPopover* popover = openSettings();
    ASSERT_TRUE(popover);
    const auto uid = store->aggregateUID(deviceID());
    ASSERT_TRUE(uid);
    EXPECT_EQ(popover->uidLabel()->text().toStdString(), *uid);

    store->toggleEnabled(deviceID());
    settle();
    EXPECT_EQ(popover->uidLabel()->text(), "—");
    EXPECT_EQ(popover->uidLabel()->shownText(), "—");
}
