// The wires over the canvas: where each curve starts and ends, its colour, the drag preview and
// the rings, the port and card maps the drawing pass hands on, and when it repaints.
#include "UI/LinkingFixture.h"

#include "UI/Style/SystemColors.h"
#include "UI/Style/Theme.h"
#include "UI/Wires/NodeAnchors.h"
#include "UI/Wires/WireGeometry.h"

#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const std::string global = SourceKey::systemGlobal;

QColor faded(QColor c, double opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

}

class WireOverlayTest : public LinkingFixture {
protected:
    // Two pairs: the first takes the whole-system mix and Tunes' left channel on its right side,
    // the second the mix and Chatter (disabled); one monitor on channels 0 and 3, one turned off
    // listening to channel 1 only.
    void SetUp() override
    {
        LinkingFixture::SetUp();
        auto& s = started("blackhole-16ch");
        const Uuid id = configID();
        s.addPair(id);
        p0 = config().pairs.at(0).id;
        p1 = config().pairs.at(1).id;
        s.addSource(id, tunes);
        s.toggleSource(id, p0, tunes);
        s.toggleLink(id, p0, 1, tunes, 0);
        s.addSource(id, chatter);
        s.toggleSource(id, p0, chatter);
        s.toggleSource(id, p1, chatter);
        s.toggleSourceEnabled(id, chatter);
        s.addMonitor(id, "BuiltInSpeakerDevice");
        s.addMonitor(id, "USBAudioInterface:0001");
        m0 = config().monitors.at(0).id;
        m1 = config().monitors.at(1).id;
        s.setMonitorSource(id, m0, 1, 3);
        s.setMonitorSource(id, m1, 0, -1);
        s.toggleMonitor(id, m1);
    }

    struct Expected {
        QString from, to;
        QColor color;
    };
    // Each wire runs from the centre of one real dot to the centre of another, in that colour.
    void expectWires(const std::vector<WireOverlay::Wire>& drawn, const std::vector<Expected>& expected)
    {
        ASSERT_EQ(drawn.size(), expected.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            SCOPED_TRACE(expected[i].from.toStdString() + " → " + expected[i].to.toStdString());
            EXPECT_EQ(drawn[i].from, centreOf(expected[i].from));
            EXPECT_EQ(drawn[i].to, centreOf(expected[i].to));
            EXPECT_EQ(drawn[i].color, expected[i].color);
        }
    }

    std::vector<Expected> links(const QColor& tunesLeft) const
    {
        const QColor on = faded(Theme::accent(), 0.7);
        const QColor disabled = Theme::white(0.12);
        return {
            { PortIds::sourceOutput(global, 0), PortIds::pairInput(p0, 0), on },
            { PortIds::sourceOutput(global, 1), PortIds::pairInput(p0, 1), on },
            { PortIds::sourceOutput(tunes, 0), PortIds::pairInput(p0, 1), tunesLeft },
            { PortIds::sourceOutput(global, 0), PortIds::pairInput(p1, 0), on },
            { PortIds::sourceOutput(chatter, 0), PortIds::pairInput(p1, 0), disabled },
            { PortIds::sourceOutput(global, 1), PortIds::pairInput(p1, 1), on },
            { PortIds::sourceOutput(chatter, 1), PortIds::pairInput(p1, 1), disabled },
        };
    }

    std::vector<Expected> routes(const QColor& m0Right) const
    {
        return {
            { PortIds::pairOutput(p0, 0), PortIds::monitorInput(m0, 0), faded(Theme::accent(), 0.75) },
            { PortIds::pairOutput(p1, 1), PortIds::monitorInput(m0, 1), m0Right },
            { PortIds::pairOutput(p0, 1), PortIds::monitorInput(m1, 1), Theme::white(0.15) },
        };
    }

    // A drag from the dot that has not been released yet.
    void holdDrag(const QString& from, QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        PortDot* d = dot(from);
        if (!d)
            return;
        QTest::mousePress(d, Qt::LeftButton, modifiers, d->rect().center());
        for (const QPointF p : { centreOf(from) + QPointF(10, 10), at }) {
            QTest::mouseEvent(QTest::MouseMove, d, Qt::NoButton, modifiers,
                d->mapFromGlobal(content()->mapToGlobal(p.toPoint())));
            settle();
        }
    }
    void releaseOnOrigin(const QString& from)
    {
        PortDot* d = dot(from);
        if (!d)
            return;
        QTest::mouseRelease(d, Qt::LeftButton, {}, d->rect().center());
        settle();
    }

    // The areas a widget paints while the spy lives.
    struct PaintSpy : QObject {
        QWidget& watched;
        QVector<QRect> rects;
        explicit PaintSpy(QWidget& w)
            : watched(w)
        {
            watched.installEventFilter(this);
        }
        ~PaintSpy() override { watched.removeEventFilter(this); }
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                rects.push_back(static_cast<QPaintEvent*>(e)->rect());
            return false;
        }
    };

    Uuid p0, p1, m0, m1;
};

TEST_F(WireOverlayTest, CurvesRunBetweenThePortCentresInTheirColours)
{
    openCanvas();
    saveShot(*canvas, "wires-links");
    const auto& scene = overlay().scene();
    expectWires(scene.links, links(faded(Theme::accent(), 0.7)));
    expectWires(scene.routes, routes(faded(Theme::accent(), 0.75)));
    EXPECT_FALSE(scene.preview);
    EXPECT_FALSE(scene.armedRing);
    EXPECT_FALSE(scene.targetRing);
}

TEST_F(WireOverlayTest, DrawingHandsThePortAndCardRectanglesOn)
{
    openCanvas();
    // Two ports per source, four per pair, two per monitor, each an 8-point square on its dot.
    const auto& frames = portDrag().frames;
    EXPECT_EQ(frames.size(), 3 * 2 + 2 * 4 + 2 * 2u);
    for (const auto& [id, frame] : frames) {
        EXPECT_EQ(frame.size(), QSizeF(8, 8)) << id.toStdString();
        EXPECT_EQ(frame.center(), centreOf(id)) << id.toStdString();
    }
    std::vector<QString> cardKeys;
    for (const auto& [key, rect] : portDrag().cards) {
        cardKeys.push_back(key);
        EXPECT_EQ(rect, canvas->anchors()->resolve(content()).at(key));
    }
    std::vector<QString> expected { PortIds::pairCard(p0), PortIds::pairCard(p1), PortIds::monitorCard(m0),
        PortIds::monitorCard(m1) };
    std::ranges::sort(expected);
    EXPECT_EQ(cardKeys, expected);

    // Cards that are gone leave nothing to hit and nothing to draw.
    for (const auto& key : expected)
        canvas->anchors()->remove(key);
    for (const auto& key : config().allSourceKeys())
        canvas->anchors()->remove(PortIds::sourceCard(key));
    settle();
    EXPECT_TRUE(portDrag().frames.empty());
    EXPECT_TRUE(portDrag().cards.empty());
    EXPECT_TRUE(overlay().scene().links.empty());
    EXPECT_TRUE(overlay().scene().routes.empty());
}

TEST_F(WireOverlayTest, ADraggedChannelFadesItsWiresUnderThePreview)
{
    openCanvas();
    const QString origin = PortIds::sourceOutput(tunes, 0);
    const QString target = PortIds::pairInput(p1, 1);
    holdDrag(origin, centreOf(target) + QPointF(5, 9));
    saveShot(*canvas, "wires-drag-preview");
    const auto& scene = overlay().scene();
    expectWires(scene.links, links(Theme::white(0.1)));
    ASSERT_TRUE(scene.preview);
    EXPECT_EQ(scene.preview->from, centreOf(origin));
    EXPECT_EQ(scene.preview->to, centreOf(target) + QPointF(5, 9));
    EXPECT_EQ(scene.preview->color, faded(Theme::accent(), 0.9));
    EXPECT_EQ(scene.targetRing, centreOf(target));
    releaseOnOrigin(origin);
    EXPECT_FALSE(overlay().scene().preview);
    EXPECT_FALSE(overlay().scene().targetRing);
    expectWires(overlay().scene().links, links(faded(Theme::accent(), 0.7)));

    // A monitor's right input fades that route only; Shift makes the preview orange, and a target
    // left of the origin loops round.
    const QString monitorRight = PortIds::monitorInput(m0, 1);
    holdDrag(monitorRight, QPointF(150, 300), Qt::ShiftModifier);
    saveShot(*canvas, "wires-move-preview");
    expectWires(overlay().scene().routes, routes(Theme::white(0.1)));
    ASSERT_TRUE(overlay().scene().preview);
    EXPECT_EQ(overlay().scene().preview->color, faded(SystemColors::orange(), 0.95));
    EXPECT_FALSE(overlay().scene().targetRing);
    releaseOnOrigin(monitorRight);
}

TEST_F(WireOverlayTest, AnArmedPortWearsARing)
{
    openCanvas();
    const QString armed = PortIds::sourceOutput(global, 1); // in two pairs: the click arms
    click(armed);
    ASSERT_EQ(portDrag().armed(), armed);
    saveShot(*canvas, "wires-armed");
    EXPECT_EQ(overlay().scene().armedRing, centreOf(armed));
    click(armed);
    EXPECT_FALSE(overlay().scene().armedRing);
}

TEST_F(WireOverlayTest, WiresFollowTheStoreAndMovingCards)
{
    openCanvas();
    PaintSpy spy(overlay());
    QVector<QRect>& painted = spy.rects;

    // A link made elsewhere shows without anything else moving, repainted where it lies and not
    // over the whole canvas.
    store->toggleLink(configID(), p1, 0, tunes, 1);
    settle();
    ASSERT_EQ(overlay().scene().links.size(), 8u);
    EXPECT_EQ(overlay().scene().links[5].from, centreOf(PortIds::sourceOutput(tunes, 1)));
    EXPECT_EQ(overlay().scene().links[5].to, centreOf(PortIds::pairInput(p1, 0)));
    QRegion repainted;
    for (const QRect& r : painted)
        repainted += r;
    EXPECT_TRUE((QRegion(overlay().scene().links[5].bounds) - repainted).isEmpty());
    EXPECT_FALSE(repainted.boundingRect().contains(overlay().visibleRegion().boundingRect()));

    // A card that moves takes its wires along, repainted everywhere, not only where it was.
    painted.clear();
    const QRectF before = canvas->anchors()->resolve(content()).at(PortIds::pairCard(p1));
    QWidget* card = dot(PortIds::pairInput(p1, 0));
    while (card && QRectF(QRect(card->mapTo(content(), QPoint(0, 0)), card->size())) != before)
        card = card->parentWidget();
    ASSERT_NE(card, nullptr);
    card->move(card->pos() + QPoint(30, 60));
    settle();
    const QRect visible = overlay().visibleRegion().boundingRect();
    EXPECT_TRUE(std::ranges::any_of(painted, [&](const QRect& r) { return r.contains(visible); }));
    EXPECT_EQ(overlay().scene().links[5].to, centreOf(PortIds::pairInput(p1, 0)));
    EXPECT_EQ(
        portDrag().frames.at(PortIds::pairOutput(p1, 1)).center(), centreOf(PortIds::pairOutput(p1, 1)));
}

TEST_F(WireOverlayTest, AWheelStepPaintsOnlyWhatComesIntoView)
{
    // A canvas shorter than its cards: one wheel step moves what is drawn and paints the strip
    // that comes into view, not every card and wire again.
    openCanvas({ 1200, 380 });
    QScrollBar& bar = *canvas->area()->verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0);
    PaintSpy spy(overlay());
    QVector<QRect>& painted = spy.rects;

    QWidget* viewport = canvas->area()->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, { 0, -120 }, Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
    settle();

    const int step = bar.value();
    ASSERT_GT(step, 0);
    QRegion repainted;
    for (const QRect& r : painted)
        repainted += r;
    const QRect visible = overlay().visibleRegion().boundingRect();
    EXPECT_FALSE(repainted.isEmpty());
    EXPECT_LE(repainted.boundingRect().height(), step + 2) << "of " << visible.height();
}

TEST(WireShape, LeavesRightEntersFromTheLeftAndLoopsRoundBackwards)
{
    struct Case {
        QPointF a, b, c1, c2;
    };
    for (const Case& c : {
             Case { { 0, 0 }, { 200, 50 }, { 110, 0 }, { 90, 50 } }, // d = 0.55 × 200
             Case { { 10, 10 }, { 60, 30 }, { 50, 10 }, { 20, 30 } }, // d = 40, not 27.5
             Case { { 300, 40 }, { 100, 90 }, { 340, 40 }, { 60, 90 } }, // B left of A: still 40 out
         }) {
        const QPainterPath path = WireGeometry::wire(c.a, c.b);
        ASSERT_EQ(path.elementCount(), 4);
        EXPECT_EQ(QPointF(path.elementAt(0)), c.a);
        EXPECT_EQ(QPointF(path.elementAt(1)), c.c1);
        EXPECT_EQ(QPointF(path.elementAt(2)), c.c2);
        EXPECT_EQ(QPointF(path.elementAt(3)), c.b);
    }
}

TEST_F(WireOverlayTest, AHandWrittenLinkChannelBeyondTheIntRangeStillStartsAtItsSide)
{
    // Tunes' left channel feeds p0's right side; in the file it becomes 2^32 (still the right one).
    auto saved = savedJson();
    auto& tunesLink = saved.at(0).at("pairs").at(0).at("linksR").at(1);
    ASSERT_EQ(tunesLink.at("key"), tunes);
    tunesLink["channel"] = int64_t(1) << 32;
    store.reset();
    writeAppSupportFile(ModelFiles::configFileName, saved.dump());
    makeStore(observedEngines(calls)).start();
    openCanvas();
    const auto& drawn = overlay().scene().links;
    ASSERT_EQ(drawn.size(), 7u);
    EXPECT_EQ(drawn[2].from, centreOf(PortIds::sourceOutput(tunes, 1)));
    EXPECT_EQ(drawn[2].to, centreOf(PortIds::pairInput(p0, 1)));
}
