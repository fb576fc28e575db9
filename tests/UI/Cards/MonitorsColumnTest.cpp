// The monitors column on a running device: adding a monitor from the header's menu, switching it,
// its volume, routing its sides from the dots and removing it, each heard on the simulated machine.
#include "UI/CanvasFixture.h"

#include "UI/Canvas/ColumnHeader.h"
#include "UI/Cards/EmptyHint.h"
#include "UI/Cards/MonitorCard.h"
#include "UI/Cards/MonitorsColumn.h"
#include "UI/Cards/VolumeRow.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/OnPill.h"
#include "UI/Controls/SymbolButton.h"

namespace {
const std::string usb = "USBAudioInterface:0001";
}

class MonitorsColumnTest : public CanvasFixture {
protected:
    MonitorsColumn& column() const { return *area().monitors(); }

    // The loudest sample the interface played over a few cycles, after the engine settled.
    float heardOnInterface()
    {
        machine->step(6);
        machine->resetOutputStats(usb);
        machine->step(12);
        return machine->outputStats(usb).peak;
    }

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
    const float full = heardOnInterface();
    EXPECT_GT(full, 0.01f);
    EXPECT_EQ(titles(open(area().addMonitorButton())), candidateNames(true));
    QTest::keyClick(area().addMonitorButton()->openMenu(), Qt::Key_Escape);

    click(card->pill());
    EXPECT_FALSE(cfg().monitors[0].enabled);
    EXPECT_TRUE(calls->monitors.back().empty());
    EXPECT_FALSE(card->isActive());
    EXPECT_EQ(area().header(2)->subtitle(), "0 个设备");
    EXPECT_EQ(heardOnInterface(), 0.0f);
    click(card->pill());
    EXPECT_TRUE(cfg().monitors[0].enabled);

    slide(card->volumeRow()->slider(), 0.25);
    const double volume = cfg().monitors[0].volume;
    EXPECT_NEAR(volume, 0.25, 0.01);
    EXPECT_FLOAT_EQ(calls->monitors.back()[0].volume, float(volume));
    EXPECT_EQ(card->volumeRow()->percentText(), QString::asprintf("%.0f%%", volume * 100));
    EXPECT_NEAR(heardOnInterface(), full * volume, full * 0.05);
    EXPECT_EQ(calls->starts, starts); // no restart all along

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
    EXPECT_EQ(titles(menu), (QStringList { "接 Ch 1 (L)", "接 Ch 2 (R)", "接 Ch 3 (L)", "接 Ch 4 (R)", "断开" }));
    pick(menu, "断开");
    EXPECT_EQ(cfg().monitors[0].leftSource, -1);
    EXPECT_FALSE(card->dot(0)->connected());
    // The right side anchors the monitor now.
    ASSERT_EQ(calls->monitors.back().size(), 1u);
    EXPECT_EQ(calls->monitors.back()[0].leftSource, -1);
    EXPECT_EQ(calls->monitors.back()[0].pairIndex, 0);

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
    for (const auto& d : s.monitorCandidates())
        s.addMonitor(device, d.uid);
    s.setMonitorVolume(device, s.config(device)->monitors.back().id, 0.5);
    show(s);
    EXPECT_TRUE(MonitorsColumn::monitorsMenu(s, cfg()).empty());

    const MonitorConfig before = cfg().monitors.back();
    ASSERT_EQ(before.deviceUID, s.monitorCandidates().back().uid);
    machine->unplugDevice(before.deviceUID);
    advance(1);
    s.refreshEnvironment();
    settle();
    MonitorCard* card = column().card(before.id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->nameLabel()->text(), "已断开的设备");
    EXPECT_EQ(cfg().monitors.back(), before);
    EXPECT_EQ(card->volumeRow()->percentText(), "50%");
    EXPECT_EQ(MonitorsColumn::deviceName(s, "NoSuchDevice"), "已断开的设备");
}
