// The monitors column on a running device: adding a monitor from the header's menu, switching it,
// its volume, routing its sides from the dots and removing it, each heard on the simulated machine.
#include "UI/CanvasFixture.h"

#include "Audio/SteppedMachine.h"
#include "UI/Canvas/ColumnHeader.h"
#include "UI/Cards/EmptyHint.h"
#include "UI/Cards/MonitorCard.h"
#include "UI/Cards/MonitorsColumn.h"
#include "UI/Cards/VolumeRow.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/OnPill.h"
#include "UI/Controls/SymbolButton.h"

namespace {
// Every test here monitors this interface: it is the device picked from the menu, the one whose
// output peak is measured, and the one dropped from the expected menu once it is monitored.
const std::string usb = "USBAudioInterface:0001";
}

class MonitorsColumnTest : public CanvasFixture {
protected:
    // The monitors column of the canvas area, so it exists only after show() has put the store on
    // screen.
    MonitorsColumn& column() const { return *area().monitors(); }

    // The loudest sample the interface played over a few cycles, after the engine settled.
    float heardOnInterface()
    {
        // The first steps let the engine take up the latest change before anything is measured.
        machine->step(6);
        // Resetting here keeps samples played before the change out of the peak, so a monitor just
        // switched off reads exactly 0.
        machine->resetOutputStats(usb);
        machine->step(12);
        return machine->outputStats(usb).peak;
    }

    // The store's monitor candidates in store order, the same names the add menu lists; withoutUSB
    // drops the interface, as the menu does once it is monitored.
    QStringList candidateNames(bool withoutUSB) const
    {
        QStringList names;
        for (const auto& d : store->monitorCandidates())
            if (!(withoutUSB && d.uid == usb))
                names << QString::fromStdString(d.name);
        return names;
    }
};

TEST_F(MonitorsColumnTest, AMonitorAddedFromTheMenuPlaysAndFollowsItsSwitchAndVolume)
{
    auto& s = started();
    show(s);
    ASSERT_TRUE(column().hint()->isVisible());
    EXPECT_EQ(column().hint()->text(), "用右上角 + 添加一个输出设备");
    // Kept so each later check can show that adding, switching, sliding and removing a monitor
    // never restart the engine.
    const int starts = calls->starts;

    QMenu* menu = open(area().addMonitorButton());
    EXPECT_EQ(titles(menu), candidateNames(false));
    pick(menu, "USB Audio Interface");
    ASSERT_EQ(cfg().monitors.size(), 1u);
    const MonitorConfig monitor = cfg().monitors[0];
    EXPECT_EQ(monitor.deviceUID, usb);
    EXPECT_EQ(calls->starts, starts);
    ASSERT_EQ(calls->monitors.back().size(), 1u);
    EXPECT_EQ(calls->monitors.back()[0].deviceUID, usb);
    MonitorCard* card = column().card(monitor.id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->nameLabel()->text(), "USB Audio Interface");
    EXPECT_FALSE(column().hint()->isVisible());
    EXPECT_EQ(area().header(2)->subtitle(), "1 个设备");
    // The peak at full volume, the baseline for the volume check below.
    const float full = heardOnInterface();
    EXPECT_GT(full, 0.01f);
    EXPECT_EQ(titles(open(area().addMonitorButton())), candidateNames(true));
    // Escape closes the menu opened just above before the card is clicked.
    QTest::keyClick(area().addMonitorButton()->openMenu(), Qt::Key_Escape);

    // Switching off keeps the monitor in the config, but the engine gets an empty monitor list and
    // the header counts only monitors that are on.
    click(card->pill());
    EXPECT_FALSE(cfg().monitors[0].enabled);
    EXPECT_TRUE(calls->monitors.back().empty());
    EXPECT_FALSE(card->isActive());
    EXPECT_EQ(area().header(2)->subtitle(), "0 个设备");
    EXPECT_EQ(heardOnInterface(), 0.0f);
    click(card->pill());
    EXPECT_TRUE(cfg().monitors[0].enabled);

    // The slider gives only about 0.25, so the volume the config holds is read back and used for
    // every later check.
    slide(card->volumeRow()->slider(), 0.25);
    const double volume = cfg().monitors[0].volume;
    EXPECT_NEAR(volume, 0.25, 0.01);
    EXPECT_FLOAT_EQ(calls->monitors.back()[0].volume, float(volume));
    EXPECT_EQ(card->volumeRow()->percentText(), QString::asprintf("%.0f%%", volume * 100));
    // The peak scales with volume: at 0.25 the interface should be heard at about a quarter of the
    // full-volume peak, within 5% of that peak.
    EXPECT_NEAR(heardOnInterface(), full * volume, full * 0.05);
    EXPECT_EQ(calls->starts, starts); // no restart all along

    // Removing brings back the hint, and the interface returns to the menu.
    click(card->removeButton());
    EXPECT_TRUE(cfg().monitors.empty());
    EXPECT_TRUE(calls->monitors.back().empty());
    EXPECT_EQ(column().card(monitor.id), nullptr);
    EXPECT_TRUE(column().hint()->isVisible());
    EXPECT_EQ(titles(open(area().addMonitorButton())), candidateNames(false));
}

TEST_F(MonitorsColumnTest, ADotMenuRoutesAnyChannelToASideOrSilencesIt)
{
    auto& s = started("blackhole-16ch");
    const Uuid device = s.configs().front().id;
    s.addPair(device);
    s.addMonitor(device, usb);
    show(s);
    MonitorCard* card = column().cards().front();
    QMenu* menu = open(card->dot(0));
    // With two pairs the menu offers channels 0 to 3, shown as Ch 1 to 4, each marked with the
    // side it has within its pair.
    EXPECT_EQ(titles(menu), (QStringList { "接 Ch 1 (L)", "接 Ch 2 (R)", "接 Ch 3 (L)", "接 Ch 4 (R)", "断开" }));
    pick(menu, "断开");
    EXPECT_EQ(cfg().monitors[0].leftSource, -1);
    EXPECT_FALSE(card->dot(0)->connected());
    // The right side anchors the monitor now.
    ASSERT_EQ(calls->monitors.back().size(), 1u);
    EXPECT_EQ(calls->monitors.back()[0].leftSource, -1);
    // With the left side cut, the right side, channel 1, gives the pair: pair 0.
    EXPECT_EQ(calls->monitors.back()[0].pairIndex, 0);

    // Ch 3 is channel 2, so the config stores 2 while the engine gets pair 1 and place 0 within
    // that pair.
    pick(open(card->dot(1)), "接 Ch 3 (L)");
    EXPECT_EQ(cfg().monitors[0].rightSource, 2);
    EXPECT_EQ(calls->monitors.back()[0].pairIndex, 1);
    EXPECT_EQ(calls->monitors.back()[0].rightSource, 0);
    EXPECT_TRUE(card->dot(1)->connected());
    EXPECT_GT(heardOnInterface(), 0.01f);

    pick(open(card->dot(1)), "断开");
    EXPECT_TRUE(calls->monitors.back().empty()); // both sides silent: nothing to play
    EXPECT_EQ(heardOnInterface(), 0.0f);
}

TEST_F(MonitorsColumnTest, UnpluggedDevicesKeepTheirCardAndAFullyMonitoredDeviceOffersNothing)
{
    auto& s = started();
    const Uuid device = s.configs().front().id;
    // Every candidate is monitored, so the menu built below has nothing left to offer.
    for (const auto& d : s.monitorCandidates())
        s.addMonitor(device, d.uid);
    // The last monitor's volume is set to 0.5 so its card can be checked for 50% after its device
    // is gone.
    s.setMonitorVolume(device, s.config(device)->monitors.back().id, 0.5);
    show(s);
    EXPECT_TRUE(MonitorsColumn::monitorsMenu(s, cfg()).empty());

    const MonitorConfig before = cfg().monitors.back();
    ASSERT_EQ(before.deviceUID, s.monitorCandidates().back().uid);
    // The clock is advanced and the environment refreshed before settling, so the store and then
    // the canvas see the unplugged device.
    machine->unplugDevice(before.deviceUID);
    advance(1);
    s.refreshEnvironment();
    settle();
    MonitorCard* card = column().card(before.id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->nameLabel()->text(), "已断开的设备");
    // Unplugging changes nothing in the config: the card stays, only its name changes.
    EXPECT_EQ(cfg().monitors.back(), before);
    EXPECT_EQ(card->volumeRow()->percentText(), "50%");
    EXPECT_EQ(MonitorsColumn::deviceName(s, "NoSuchDevice"), "已断开的设备");
}

// Whichever engine runs the device, its own aggregates and a leftover of an earlier version are in
// the store's device list; the menu offers none of them, and a monitor on one shows as gone and plays
// nothing there.
TEST_F(MonitorsColumnTest, TheProgramsOwnDevicesAreNoMonitors)
{
    struct Case {
        const char* machine;
        QStringList offered; // beside the interface, which is monitored
    };
    const Case cases[] = {
        { "default", { "BlackHole 2ch", "Built-in Speakers" } },
        { "no-loopback", { "Built-in Speakers" } },
    };
    const SimDeviceSpec leftover = audiotest::leftoverSpec("Tavrine Old");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        // Each case starts from a fresh machine, store and files, so nothing carries over from the
        // previous case.
        canvas.reset();
        store.reset();
        forgetFiles();
        useMachine(c.machine);
        machine->addDevice(leftover);
        // The tap engine monitors a pair of applications.
        auto& s = runningWith({ routed("Tunes", { "/Applications/Tunes.app" }) });
        const Uuid device = s.configs().front().id;
        s.addMonitor(device, usb); // with the tap engine, an aggregate of its own
        s.refreshEnvironment();
        show(s);
        // Both prefixes must be present in the device list; only then does their absence from the
        // menu show that they are filtered out.
        for (const char* prefix : { AudioSystem::publicPrefix, AudioSystem::legacyPrefix })
            ASSERT_TRUE(std::ranges::any_of(s.devices(), [&](const auto& d) {
                return d.uid.starts_with(prefix);
            })) << prefix;
        EXPECT_EQ(titles(open(area().addMonitorButton())), c.offered);
        QTest::keyClick(area().addMonitorButton()->openMenu(), Qt::Key_Escape);

        // A monitor pointed at the leftover shows as disconnected; the interface is still heard,
        // and the leftover plays nothing.
        s.addMonitor(device, leftover.uid);
        settle();
        MonitorCard* card = column().card(cfg().monitors.back().id);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->nameLabel()->text(), "已断开的设备");
        EXPECT_GT(heardOnInterface(), 0.01f);
        EXPECT_EQ(machine->outputStats(leftover.uid).peak, 0.0f);
    }
}

TEST_F(MonitorsColumnTest, NumbersOutOfRangeInTheFileShowAsTheEnginePlaysThem)
{
    struct Case {
        const char* name;
        std::string left, right, volume; // as the file writes them
        int64_t readLeft, readRight;
        double readVolume;
        QString percent;
        std::optional<MonitorSpec> played; // id and device come from the monitor
    };
    // The device has two pairs: channels 0 to 3.
    const Case cases[] = {
        { "in range", "2", "1", "0.5", 2, 1, 0.5, "50%", MonitorSpec { {}, "", 0.5f, 0, 1, 1 } },
        { "a side beyond 32 bits", "4294967296", "1", "1", -1, 1, 1.0, "100%",
            MonitorSpec { {}, "", 1.0f, -1, 1, 0 } },
        { "a side below 32 bits", "2", "-4294967297", "1", 2, -1, 1.0, "100%",
            MonitorSpec { {}, "", 1.0f, 0, -1, 1 } },
        { "a side one past the pairs", "4", "3", "1", -1, 3, 1.0, "100%",
            MonitorSpec { {}, "", 1.0f, -1, 1, 1 } },
        { "a negative side other than -1", "-7", "2", "1", -1, 2, 1.0, "100%",
            MonitorSpec { {}, "", 1.0f, -1, 0, 1 } },
        { "both sides at the ends of 64 bits", "9223372036854775807", "-9223372036854775808", "1", -1, -1,
            1.0, "100%", std::nullopt },
        { "a huge volume", "0", "1", "1e308", 0, 1, 2.0, "200%", MonitorSpec { {}, "", 2.0f, 0, 1, 0 } },
        { "a volume above the range", "0", "1", "7.5", 0, 1, 2.0, "200%",
            MonitorSpec { {}, "", 2.0f, 0, 1, 0 } },
        { "a negative volume", "0", "1", "-3", 0, 1, 0.0, "0%", MonitorSpec { {}, "", 0.0f, 0, 1, 0 } },
        { "a hugely negative volume", "0", "1", "-1e308", 0, 1, 0.0, "0%",
            MonitorSpec { {}, "", 0.0f, 0, 1, 0 } },
    };
    // The cases expect the engine's pair to come from the left side when it is connected: in
    // range, left 2 and right 1 play as pair 1 with places 0 and 1.
    const std::string monitorID = "7D2E04A1-1C3B-4F5E-8A90-3B6C2D1E0F47";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.reset();
        store.reset();
        forgetFiles();
        useMachine("blackhole-16ch");
        // The numbers are spliced into the JSON as raw text, so out-of-range values reach the
        // loader exactly as written; the two empty pairs give channels 0 to 3.
        writeAppSupportFile("config.json",
            R"([{"name":"P","pairs":[{},{}],"monitors":[{"id":")" + monitorID + R"(","deviceUID":")" + usb
                + R"(","leftSource":)" + c.left + R"(,"rightSource":)" + c.right + R"(,"volume":)" + c.volume
                + "}]}]");
        // A new record for each case, so the last monitor sync checked belongs to this store.
        calls = std::make_shared<EngineCalls>();
        auto& s = makeStore(observedEngines(calls));
        s.start();
        show(s);

        ASSERT_EQ(cfg().monitors.size(), 1u);
        const MonitorConfig m = cfg().monitors[0];
        EXPECT_EQ(m.leftSource, c.readLeft);
        EXPECT_EQ(m.rightSource, c.readRight);
        EXPECT_EQ(m.volume, c.readVolume);
        // Loading the same file again yields the store's configs, so what the column shows is
        // exactly what loading reads: sides outside 0 to 3 become -1, and volume is held within 0
        // to 2.
        EXPECT_EQ(ModelFiles::loadConfigs(configPath()).items, s.configs());

        MonitorCard* card = column().card(m.id);
        ASSERT_NE(card, nullptr);
        // A dot shows as connected exactly when its side was read as a channel.
        EXPECT_EQ(card->dot(0)->connected(), c.readLeft >= 0);
        EXPECT_EQ(card->dot(1)->connected(), c.readRight >= 0);
        EXPECT_EQ(card->volumeRow()->percentText(), c.percent);

        ASSERT_FALSE(calls->monitors.empty());
        if (!c.played) {
            // With both sides at -1 the engine is given no monitor at all, so there is nothing
            // else to compare.
            EXPECT_TRUE(calls->monitors.back().empty());
            continue;
        }
        // Only id and device are filled in from the monitor; then the whole spec must match.
        auto played = *c.played;
        played.id = m.id;
        played.deviceUID = usb;
        EXPECT_EQ(calls->monitors.back(), std::vector { played });
    }
}
