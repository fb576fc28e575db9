// What the canvas looks like: screenshots of each card kind and of a whole canvas for people to
// compare with the design, and the layout rules that can be measured.
#include "CanvasFixture.h"

#include "UI/CanvasFooter.h"
#include "UI/ChannelsColumn.h"
#include "UI/DotGrid.h"
#include "UI/ColumnHeader.h"
#include "UI/MonitorCard.h"
#include "UI/MonitorsColumn.h"
#include "UI/PairCard.h"
#include "UI/SourceCard.h"
#include "UI/SourcesColumn.h"

namespace {
const std::string tunes = "/Applications/Tunes.app";
const std::string chatter = "/Applications/Chatter.app";
const std::string speakers = "BuiltInSpeakerDevice";
}

class CanvasLook : public CanvasFixture { };

TEST_F(CanvasLook, WholeCanvasWithTwoApplicationsTheSystemTwoPairsAndAMonitor)
{
    auto& s = started("blackhole-16ch");
    const Uuid device = s.configs().front().id;
    s.addSource(device, tunes);
    s.addSource(device, chatter);
    s.addSource(device, SourceKey::systemGlobal);
    s.addPair(device);
    s.addMonitor(device, speakers);
    show(s);
    for (int i = 0; i < 6; ++i)
        meterTick();
    settle();
    saveShot(*canvas, "canvas-whole");
    saveShot(*area().sources()->cards().front(), "card-source-app");
    saveShot(*area().sources()->cards().back(), "card-source-system");
    saveShot(*area().channels()->cards().front(), "card-pair");
    saveShot(*area().monitors()->cards().front(), "card-monitor");
    EXPECT_EQ(area().sources()->cards().size(), 3u);
}

