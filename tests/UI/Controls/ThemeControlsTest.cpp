// The shared look: the fonts' weights, the on/off pill, the level bar and its number.
#include "UI/UiFixture.h"

#include "UI/Controls/LevelText.h"
#include "UI/Controls/MeterBar.h"
#include "UI/Controls/OnPill.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Theme.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// The ink of the text drawn in white on a transparent image: the sum of its pixels' alpha.
double ink(const QString& text, const QFont& font)
{
    QImage image(
        QFontMetrics(font).boundingRect(text).size() + QSize(8, 8), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    p.end();
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum / 255;
}

}

class ThemeControls : public UiFixture { };

TEST_F(ThemeControls, SemiboldChineseIsDrawnHeavierThanRegular)
{
    struct Case {
        QString text;
        double size;
    };
    const QFont appFont = QApplication::font();
    for (const Case& c :
        { Case { "声道", 12.5 }, { "还没有虚拟设备", 15 }, { "设备", 11 }, { "保存为预设", 12 } }) {
        const double regular = ink(c.text, Fonts::system(c.size));
        const double semibold = ink(c.text, Fonts::system(c.size, QFont::DemiBold));
        EXPECT_GT(semibold, 1.15 * regular) << c.text.toStdString() << " at " << c.size;
        // Menus, dialogs and buttons take the application's font.
        QFont plain = appFont;
        plain.setPixelSize(qRound(c.size));
        QFont heavy = plain;
        heavy.setWeight(QFont::DemiBold);
        EXPECT_GT(ink(c.text, heavy), 1.15 * ink(c.text, plain))
            << c.text.toStdString() << " in the application font";
    }
}

TEST_F(ThemeControls, MeterFillFollowsLevelTimesTwoPointTwo)
{
    struct Case {
        float level;
        double fraction;
    };
    for (const Case c : { Case { 0, 0 }, { -0.3f, 0 }, { 0.25f, 0.55 }, { 1 / 2.2f, 1 }, { 0.9f, 1 } })
        EXPECT_NEAR(MeterBar::fillFraction(c.level), c.fraction, 1e-6) << c.level;
}

TEST_F(ThemeControls, MeterDrawsTrackAndFillAndDimsBoth)
{
    MeterBar bar;
    bar.resize(100, 4);
    QPalette dark;
    dark.setColor(QPalette::Window, Theme::panel());
    bar.setPalette(dark);
    bar.setAutoFillBackground(true);
    bar.setValue(0.25f);
    const QImage bright = bar.grab().toImage();
    bar.setDimmed(true);
    const QImage dim = bar.grab().toImage();
    // Inside the fill (55 % of the width) the accent shows; past it only the faint track, and a
    // dimmed fill lies between the two.
    const auto at = [](const QImage& image, double x) { return image.pixelColor(int(x * image.width()), 2); };
    EXPECT_GT(at(bright, 0.3).green(), at(bright, 0.8).green() + 100);
    EXPECT_LT(at(dim, 0.3).green(), at(bright, 0.3).green() - 50);
    EXPECT_GT(at(dim, 0.3).green(), at(dim, 0.8).green() + 30);
}

TEST_F(ThemeControls, PillCallsItsActionAndNeverFlipsItself)
{
    int presses = 0;
    OnPill pill(false, [&] { ++presses; });
    pill.show();
    QTest::mouseClick(&pill, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(pill.isOn());

    OnPill silent(true);
    silent.show();
    QTest::mouseClick(&silent, Qt::LeftButton); // no action: nothing happens
    EXPECT_TRUE(silent.isOn());
}

TEST_F(ThemeControls, PillHoverRaisesItsFill)
{
    struct Case {
        bool on;
        double rest, hovered;
    };
    for (const Case c : { Case { true, 0.92, 1.0 }, { false, 0.12, 0.18 } }) {
        OnPill pill(c.on);
        pill.show();
        EXPECT_NEAR(pill.fillOpacity(), c.rest, 1e-6);
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(&pill, &enter);
        EXPECT_TRUE(pill.hovering());
        QTest::qWait(200); // the 0.1 s fade has run
        EXPECT_NEAR(pill.fillOpacity(), c.hovered, 1e-6);
    }
}

// Meter ticks hand the number its text many times a second; only a new text is drawn again.
TEST_F(ThemeControls, LevelNumberRepaintsOnlyWhenItsTextChanges)
{
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } count;
    LevelText number(Fonts::system(9), Theme::textDim(), 20);
    number.setText(QStringLiteral("40"));
    number.show();
    settle();
    number.installEventFilter(&count);
    struct Step {
        QString text;
        int paints;
    };
    for (const Step& step : { Step { "40", 0 }, { "40", 0 }, { "41", 1 }, { "41", 1 }, { "0", 2 } }) {
        number.setText(step.text);
        settle();
        EXPECT_EQ(number.text(), step.text);
        EXPECT_EQ(count.paints, step.paints) << step.text.toStdString();
    }
}
