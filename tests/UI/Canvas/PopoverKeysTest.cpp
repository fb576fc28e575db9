// The popovers worked with the keyboard alone, as a dialog is on a Linux desktop, against the real
// store: Tab and Shift+Tab visit every control in the order on screen and go round, the control
// with the keyboard shows it, Space (and Return on a button) does what a click does, Escape closes
// only what is on top, and closing gives the keyboard back. Every key is a real key event sent
// where the window system sends it: to the open popup.
#include "UI/DeviceCanvasFixture.h"

#include "Audio/SinkInstaller.h"
#include "Platform/PrivilegedRunner.h"
#include "Platform/Sim/SimulatedPrivilegedRunner.h"
#include "UI/Canvas/CanvasArea.h"
#include "UI/Canvas/CanvasHeader.h"
#include "UI/Canvas/DriverInstallSection.h"
#include "UI/Canvas/GainInfoPopover.h"
#include "UI/Canvas/PairLimitPopover.h"
#include "UI/Canvas/RecordingPopover.h"
#include "UI/Canvas/SettingsPopover.h"
#include "UI/Cards/AddPairButton.h"
#include "UI/Controls/ControlButton.h"
#include "UI/Controls/ElidedComboBox.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Controls/ToggleSwitch.h"
#include "UI/Style/FocusRing.h"
#include "UI/Window/PresetMenu.h"
#include "UI/Window/PresetSavePopover.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <map>

namespace {

// What a failure message calls the control.
std::string nameOf(const QWidget* w)
{
    if (!w)
        return "nothing";
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        return '"' + b->text().toStdString() + '"';
    return w->metaObject()->className();
}

// How a control shows the keyboard: a ring along its edge (ours, and the standard buttons and
// pickers, which the editor's style gives the same ring), a line under a borderless label, or the
// style's own (a text field's frame and caret).
enum class Shows { ring, underline, own };

Shows howShown(const QWidget* w)
{
    if (qobject_cast<const SymbolButton*>(w))
        return Shows::underline;
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w))
        return Shows::ring;
    return Shows::own;
}

// How much of the line one pixel inside the control's edge (its rounded corners left out), or of
// the line one pixel above its bottom, has the colour of the ring.
double ringShare(const QImage& shot, Shows shows)
{
    const QColor ring = FocusRing::color();
    const auto ringLike = [&](QColor c) {
        return std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green())
            + std::abs(c.blue() - ring.blue())
            < 40;
    };
    const int w = shot.width(), h = shot.height(), corner = 6;
    int hits = 0, all = 0;
    const auto at = [&](int x, int y) {
        ++all;
        hits += ringLike(shot.pixelColor(x, y));
    };
    for (int x = corner; x < w - corner; ++x) {
        at(x, h - 2);
        if (shows == Shows::ring)
            at(x, 1);
    }
    for (int y = corner; shows == Shows::ring && y < h - corner; ++y) {
        at(1, y);
        at(w - 2, y);
    }
    return all ? double(hits) / all : 0;
}

}

class PopoverKeysTest : public DeviceCanvasFixture {
protected:
    void SetUp() override
    {
        DeviceCanvasFixture::SetUp();
        installPrivilegedRunner(std::make_shared<SimulatedPrivilegedRunner>(std::chrono::milliseconds(0)));
    }

    void TearDown() override
    {
        scenes.reset();
        DeviceCanvasFixture::TearDown();
        installPrivilegedRunner(nullptr);
    }

    // A popover as it opened, and its controls in the order Tab should visit them.
    struct Opened {
        QPointer<Popover> popover;
        std::vector<QWidget*> order;
    };

    // The machine and the driver copies in the resources, then the canvas of its first device.
    void start(const std::string& machine, const std::vector<std::string>& copies = {})
    {
        for (const auto& copy : copies)
            addDriverCopy(copy);
        showCanvas(machine);
    }

    // The popover that opened, with its controls in the order Tab should visit them.
    template <class P, class Order> static Opened shown(P* popover, Order order)
    {
        EXPECT_TRUE(popover && popover->isVisible());
        if (!popover)
            return {};
        return { popover, order(popover) };
    }

    // The install section's buttons, in the order they are laid out.
    static std::vector<QWidget*> installButtons(const DriverInstallSection* section)
    {
        std::vector<QWidget*> buttons;
        for (const QString title :
            { "安装 BlackHole 16ch", "安装 BlackHole 0.7.1", "用 Homebrew 安装", "下载页", "复制命令" })
            if (ControlButton* b = section->button(title))
                buttons.push_back(b);
        return buttons;
    }

    // A fresh fixture on the machine with the driver copies, and the popover opened there.
    Opened openAfresh(const std::string& machine, const std::vector<std::string>& copies,
        const std::function<Opened()>& open)
    {
        TearDown();
        SetUp();
        start(machine, copies);
        return open();
    }

    // At the 2-channel sink's limit, the click on the add-pair button that no longer adds.
    Opened openPairLimit()
    {
        AddPairButton* add = canvas->area()->addPairButton();
        while (add->canAdd())
            clickThroughWindow(add);
        clickThroughWindow(add);
        return shown(add->popover(), [](PairLimitPopover* p) { return std::vector { p->installButton() }; });
    }

    Opened openSettings()
    {
        clickThroughWindow(canvas->header()->settingsButton());
        return shown(canvas->header()->settingsPopover(), &settingsOrder);
    }

    static std::vector<QWidget*> settingsOrder(SettingsPopover* p)
    {
        std::vector<QWidget*> order { p->clockPicker(), p->openFolderButton(), p->launchSwitch(),
            p->muteSwitch() };
        if (p->perSourceSection()->isVisible())
            for (QWidget* b : installButtons(p->installSection()))
                order.push_back(b);
        if (p->splitButton()->isEnabled())
            order.push_back(p->splitButton());
        return order;
    }

    // A recording started with the record button opens the popover with its message.
    Opened openRecording()
    {
        clickThroughWindow(canvas->header()->recordButton());
        return shown(canvas->header()->recordingPopover(), [](RecordingPopover* p) {
            return std::vector<QWidget*> { p->revealButton(), p->folderButton() };
        });
    }

    Opened openGainInfo()
    {
        canvas->showGainInfo();
        settle();
        return shown(
            canvas->gainInfo(), [](GainInfoPopover* p) { return installButtons(p->installSection()); });
    }

    // "保存当前为预设…" picked from the scenes menu with the mouse.
    Opened openSceneSave()
    {
        scenes = std::make_unique<PresetMenu>(*store);
        scenes->show();
        scenes->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(scenes.get()));
        clickThroughWindow(scenes.get());
        QMenu* menu = scenes->openMenu();
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return {};
        for (QAction* a : menu->actions())
            if (a->text() == "保存当前为预设…") {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                break;
            }
        settle();
        return shown(scenes->savePopover(), [](PresetSavePopover* p) {
            return std::vector<QWidget*> { p->nameField(), p->cancelButton(), p->saveButton() };
        });
    }

    // Tab until the control has the keyboard, at most once round.
    static void tabTo(const Opened& opened, QWidget* control)
    {
        for (size_t i = 0; i < opened.order.size() && QApplication::focusWidget() != control; ++i)
            ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
        ASSERT_EQ(QApplication::focusWidget(), control) << nameOf(control) << " is not reached with Tab";
    }

    // The control has the keyboard and shows it: it looks different from how it looks without the
    // ring, and a control of ours has the ring along its edge.
    static void expectShowsFocus(QWidget* control, const QImage& plain)
    {
        const QImage shot = control->grab().toImage();
        EXPECT_NE(shot, plain) << nameOf(control) << " looks as it does without the keyboard";
        EXPECT_TRUE(FocusRing::shown(control)) << nameOf(control);
        if (const Shows shows = howShown(control); shows != Shows::own) {
            EXPECT_GT(ringShare(shot, shows), 0.8) << nameOf(control) << " has no ring along its edge";
            EXPECT_LT(ringShare(plain, shows), 0.3) << nameOf(control);
        }
    }

    std::unique_ptr<PresetMenu> scenes;
};

// Each popover as it opens: the first control has the keyboard without showing a ring, since no key
// moved it there. Tab then visits each control in turn, and round to the first again; Shift+Tab
// the same way back. Each control shows that it has the keyboard.
TEST_F(PopoverKeysTest, TabAndShiftTabGoRoundEveryControlInTheOrderOnScreen)
{
    struct Case {
        const char* name;
        std::string machine;
        std::vector<std::string> copies;
        std::function<Opened()> open;
        size_t controls;
        const char* shot; // the shots of each Tab, for people to look at
    };
    const Case cases[] = {
        { "pair limit", "default", { "BlackHole16ch.driver" }, [this] { return openPairLimit(); }, 1,
            "pair-limit" },
        { "settings, driver installed", "default", {}, [this] { return openSettings(); }, 4, "settings" },
        { "settings, no driver, two sources", "no-loopback",
            { "BlackHole2ch.driver", "BlackHole16ch.driver" },
            [this] {
                store->addSource(deviceID(), tunes);
                return openSettings();
            },
            8, "settings-no-driver" },
        // The install buttons are made anew for the copy that arrived: they keep their place.
        { "settings, a driver copy arriving while it is open", "no-loopback", {},
            [this] {
                store->addSource(deviceID(), tunes);
                Opened o = openSettings();
                auto* settings = static_cast<SettingsPopover*>(o.popover.data());
                addDriverCopy("BlackHole2ch.driver");
                settings->installSection()->refresh();
                settle();
                o.order = settingsOrder(settings);
                return o;
            },
            8, "settings-copy-arrived" },
        { "recording", "default", {}, [this] { return openRecording(); }, 2, "recording" },
        { "gain information, Homebrew", "no-loopback", {}, [this] { return openGainInfo(); }, 3,
            "gain-homebrew" },
        { "gain information, driver copies", "no-loopback", { "BlackHole2ch.driver" },
            [this] { return openGainInfo(); }, 3, "gain-copies" },
        { "scene save", "default", {}, [this] { return openSceneSave(); }, 3, "scene-save" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened opened = openAfresh(c.machine, c.copies, c.open);
        ASSERT_TRUE(opened.popover);
        const auto& order = opened.order;
        ASSERT_EQ(order.size(), c.controls);
        for (QWidget* w : order)
            ASSERT_TRUE(w && w->isVisible());

        EXPECT_EQ(QApplication::focusWidget(), order.front())
            << nameOf(QApplication::focusWidget()) << " has the keyboard at the start";
        // Each control as it looks without the ring; a field, which shows its caret while it has
        // the keyboard, as it looks once it has given it up.
        std::map<QWidget*, QImage> plain;
        const auto lookWithoutRing = [&] {
            for (QWidget* w : order)
                if (!plain.contains(w) || !w->hasFocus())
                    plain[w] = w->grab().toImage();
        };
        lookWithoutRing();
        for (QWidget* w : order)
            EXPECT_FALSE(FocusRing::shown(w)) << nameOf(w);

        const int n = int(order.size());
        for (const bool forward : { true, false }) {
            SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
            for (int i = 1; i <= n; ++i) {
                ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier));
                QWidget* expected = order[size_t(((forward ? i : -i) % n + n) % n)];
                ASSERT_EQ(QApplication::focusWidget(), expected)
                    << nameOf(QApplication::focusWidget()) << " instead of " << nameOf(expected) << " after "
                    << i;
                EXPECT_TRUE(opened.popover->isVisible());
                expectShowsFocus(expected, plain[expected]);
                if (forward)
                    saveShot(*opened.popover, QString("popover-keys-%1-tab-%2").arg(c.shot).arg(i));
                lookWithoutRing();
            }
        }
    }
}

// Space on the control that Tab reached does what a click does, Return too on a button; the store
// (or the desktop it asks) shows the effect.
TEST_F(PopoverKeysTest, SpaceAndReturnActOnTheControlWithTheKeyboard)
{
    const auto titled = [](const QString& title) {
        return [title](const Opened& o) -> QWidget* {
            for (QWidget* w : o.order)
                if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->text() == title)
                    return w;
            return nullptr;
        };
    };
    const auto nth
        = [](size_t i) { return [i](const Opened& o) { return i < o.order.size() ? o.order[i] : nullptr; }; };
    const std::vector<std::string> sixteen { "BlackHole16ch.driver" };
    const std::vector<std::string> two { "BlackHole2ch.driver" };
    const std::vector<std::string> both { "BlackHole2ch.driver", "BlackHole16ch.driver" };
    const auto settingsWithTwoSources = [this] {
        store->addSource(deviceID(), tunes);
        return openSettings();
    };
    // The file being recorded, or the folder while there is none yet.
    const auto shownOnce
        = [this] { EXPECT_EQ(desktop->revealedFiles().size() + desktop->openedFiles().size(), 1u); };
    const auto sixteenChannelsInstalled = [this] {
        awaitMainQueue();
        ASSERT_TRUE(store->sinkMessage());
        EXPECT_EQ(*store->sinkMessage(), "已安装 BlackHole 16ch，正在重扫…");
    };

    struct Case {
        const char* name;
        std::string machine;
        std::vector<std::string> copies;
        std::function<Opened()> open;
        std::function<QWidget*(const Opened&)> control;
        std::vector<Qt::Key> keys;
        std::function<void()> effect;
        bool staysOpen = true;
    };
    const Case cases[] = {
        { "pair limit, Space", "default", sixteen, [this] { return openPairLimit(); }, nth(0),
            { Qt::Key_Space }, sixteenChannelsInstalled },
        { "pair limit, Return", "default", sixteen, [this] { return openPairLimit(); }, nth(0),
            { Qt::Key_Return }, sixteenChannelsInstalled },
        { "settings, the clock picker", "default", {}, [this] { return openSettings(); }, nth(0),
            { Qt::Key_Space, Qt::Key_Down, Qt::Key_Return },
            [this] {
                // The entry the list marked, which the closed picker now shows.
                const int chosen = canvas->header()->settingsPopover()->clockPicker()->currentIndex();
                const auto offered = store->outputDevices();
                ASSERT_TRUE(chosen >= 0 && size_t(chosen) < offered.size());
                EXPECT_EQ(device().clockDeviceUID, offered[size_t(chosen)].uid);
                EXPECT_NE(device().clockDeviceUID, "BuiltInSpeakerDevice"); // the device's clock before
            } },
        { "settings, the folder", "default", {}, [this] { return openSettings(); },
            titled("在 Finder 中打开"), { Qt::Key_Space },
            [this] {
                EXPECT_EQ(desktop->openedFiles(),
                    std::vector<std::filesystem::path> { home / "Music" / "Tavrine" });
            } },
        { "settings, launch at login", "default", {}, [this] { return openSettings(); }, nth(2),
            { Qt::Key_Space },
            [this] {
                EXPECT_TRUE(store->launchAtLogin());
                // And off again: the login item lives in the test program's configuration folder.
                ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Space));
                EXPECT_FALSE(store->launchAtLogin());
            } },
        { "settings, mute, Space", "default", {}, [this] { return openSettings(); }, nth(3),
            { Qt::Key_Space },
            [this] {
                EXPECT_TRUE(device().muteSources);
                EXPECT_TRUE(savedJson()[0]["muteSources"]);
            } },
        { "settings, mute, Return leaves a switch alone", "default", {}, [this] { return openSettings(); },
            nth(3), { Qt::Key_Return }, [this] { EXPECT_FALSE(device().muteSources); } },
        { "settings, the 2-channel copy", "no-loopback", two, [this] { return openSettings(); },
            titled("安装 BlackHole 0.7.1"), { Qt::Key_Space },
            [this] {
                awaitMainQueue();
                EXPECT_EQ(store->installMessage(), std::optional<std::string>("已安装，正在重新扫描…"));
            } },
        { "settings, the download page", "no-loopback", two, [this] { return openSettings(); },
            titled("下载页"), { Qt::Key_Return },
            [this] {
                EXPECT_EQ(desktop->openedURLs(), std::vector<std::string> { SinkInstaller::downloadPage });
            } },
        { "settings, the command", "no-loopback", {}, [this] { return openSettings(); }, titled("复制命令"),
            { Qt::Key_Space },
            [] { EXPECT_EQ(QApplication::clipboard()->text(), DriverInstallSection::brewCommand); } },
        { "settings, split", "default", {}, settingsWithTwoSources, titled("按来源拆成独立设备"),
            { Qt::Key_Space }, [this] { EXPECT_EQ(store->configs().size(), 3u); }, false },
        { "recording, the file", "default", {}, [this] { return openRecording(); },
            titled("在 Finder 中显示"), { Qt::Key_Space }, shownOnce },
        { "recording, the folder", "default", {}, [this] { return openRecording(); },
            titled("打开录音文件夹"), { Qt::Key_Return }, shownOnce },
        { "gain information, the 16-channel copy", "no-loopback", both, [this] { return openGainInfo(); },
            titled("安装 BlackHole 16ch"), { Qt::Key_Return }, sixteenChannelsInstalled },
        { "scene save, Space on 保存", "default", {}, [this] { return openSceneSave(); }, titled("保存"),
            { Qt::Key_Space },
            [this] {
                ASSERT_EQ(store->presets().size(), 1u);
                EXPECT_EQ(store->presets()[0].name, "预设 1");
            },
            false },
        { "scene save, Return on 取消", "default", {}, [this] { return openSceneSave(); }, titled("取消"),
            { Qt::Key_Return }, [this] { EXPECT_TRUE(store->presets().empty()); }, false },
        { "scene save, Return in the field", "default", {}, [this] { return openSceneSave(); }, nth(0),
            { Qt::Key_Return }, [this] { EXPECT_EQ(store->presets().size(), 1u); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened opened = openAfresh(c.machine, c.copies, c.open);
        ASSERT_TRUE(opened.popover);
        QWidget* control = c.control(opened);
        ASSERT_NE(control, nullptr);
        // Reached with Tab from where the keyboard is when the popover opens, once round.
        ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
        ASSERT_NO_FATAL_FAILURE(tabTo(opened, control));
        for (const Qt::Key key : c.keys)
            ASSERT_NO_FATAL_FAILURE(press(key));
        c.effect();
        EXPECT_EQ(opened.popover && opened.popover->isVisible(), c.staysOpen);
        // Whatever opened on top has closed again.
        EXPECT_TRUE(
            !QApplication::activePopupWidget() || QApplication::activePopupWidget() == opened.popover);
    }
}

// Escape closes only the list opened on top, then the popover, and the keyboard goes back to where
// it was before the popover opened.
TEST_F(PopoverKeysTest, EscapeClosesWhatIsOnTopAndTheKeyboardGoesBackToTheCanvas)
{
    start("default");
    QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(600, canvas->header()->height() + 200));
    settle();
    ASSERT_EQ(QApplication::focusWidget(), canvas.get());

    const Opened opened = openSettings();
    ASSERT_TRUE(opened.popover);
    auto* picker = static_cast<SettingsPopover*>(opened.popover.data())->clockPicker();
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab, Qt::ShiftModifier));
    ASSERT_EQ(QApplication::focusWidget(), picker);
    const std::string clock = device().clockDeviceUID;
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Space));
    const QPointer<QWidget> list = QApplication::activePopupWidget();
    ASSERT_TRUE(list && list != opened.popover) << "Space opened no list";

    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Escape));
    EXPECT_TRUE(!list || !list->isVisible());
    EXPECT_TRUE(opened.popover->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), picker);
    EXPECT_EQ(device().clockDeviceUID, clock);

    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Escape));
    EXPECT_TRUE(!opened.popover || !opened.popover->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), canvas.get()) << nameOf(QApplication::focusWidget());
}

// A popover that opens by itself while a name is being typed (a recording started from the menu
// bar) takes the keyboard without ending the rename; closed, it gives the keyboard back to the
// field, with what was typed.
TEST_F(PopoverKeysTest, APopoverOpeningOverTheNameFieldGivesItTheKeyboardBack)
{
    start("default");
    CanvasHeader* header = canvas->header();
    clickThroughWindow(header->renameButton());
    ASSERT_EQ(QApplication::focusWidget(), header->nameField());
    header->nameField()->setText("晚间");

    store->toggleRecording(deviceID());
    settle();
    RecordingPopover* popover = header->recordingPopover();
    ASSERT_TRUE(popover && popover->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), popover->revealButton());
    EXPECT_TRUE(header->renaming());
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), popover->folderButton());

    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Escape));
    EXPECT_FALSE(header->recordingPopover());
    EXPECT_EQ(QApplication::focusWidget(), header->nameField()) << nameOf(QApplication::focusWidget());
    EXPECT_TRUE(header->renaming());
    EXPECT_EQ(header->nameField()->text(), "晚间");
    EXPECT_EQ(device().name, "Tavrine");
}

// The control with the keyboard goes (the driver it offered to install turned up): the keyboard
// goes on to the control after it, and Shift+Tab passes over what is gone.
TEST_F(PopoverKeysTest, WhenTheControlWithTheKeyboardGoesTheNextOneTakesIt)
{
    addDriverCopy("BlackHole2ch.driver");
    start("no-loopback");
    store->addSource(deviceID(), tunes);
    const Opened opened = openSettings();
    ASSERT_TRUE(opened.popover);
    auto* settings = static_cast<SettingsPopover*>(opened.popover.data());
    ASSERT_NO_FATAL_FAILURE(tabTo(opened, settings->installSection()->button("安装 BlackHole 0.7.1")));

    machine->addPendingDriverInstall("BlackHole2ch.driver");
    machine->completePendingDriverInstalls();
    advance(5);
    settle();
    ASSERT_FALSE(settings->perSourceSection()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), settings->splitButton()) << nameOf(QApplication::focusWidget());
    EXPECT_TRUE(FocusRing::shown(settings->splitButton()));

    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab, Qt::ShiftModifier));
    EXPECT_EQ(QApplication::focusWidget(), settings->muteSwitch()) << nameOf(QApplication::focusWidget());
}

// The mouse works the popover as before: opened with a click, it looks as it did when none of its
// controls could take the keyboard, and a click acts without taking the keyboard or showing a
// ring. Only a key shows where the keyboard is.
TEST_F(PopoverKeysTest, TheMouseWorksItAsBeforeAndShowsNoRing)
{
    start("default");
    const Opened opened = openSettings();
    ASSERT_TRUE(opened.popover);
    const QImage opening = opened.popover->grab().toImage();
    QWidget* first = QApplication::focusWidget();
    ASSERT_EQ(first, opened.order.front());
    first->clearFocus();
    EXPECT_EQ(opened.popover->grab().toImage(), opening) << "the keyboard at the first control shows";
    first->setFocus(Qt::PopupFocusReason);

    auto* settings = static_cast<SettingsPopover*>(opened.popover.data());
    QTest::mouseClick(settings->openFolderButton(), Qt::LeftButton);
    QTest::mouseClick(settings->muteSwitch(), Qt::LeftButton);
    settle();
    EXPECT_EQ(desktop->openedFiles().size(), 1u);
    EXPECT_TRUE(device().muteSources);
    EXPECT_EQ(QApplication::focusWidget(), first);
    for (QWidget* w : opened.order)
        EXPECT_FALSE(FocusRing::shown(w)) << nameOf(w);

    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), settings->openFolderButton());
    EXPECT_TRUE(FocusRing::shown(settings->openFolderButton()));
}
