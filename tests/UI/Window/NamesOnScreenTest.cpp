// Every place of the window that shows a name, with names that hold a line break, a tab or two
// thousand characters: each shows it on one line, a long one shortened with an ellipsis, and each
// dialog, menu and list stays on screen.
#include "UI/DeviceCanvasFixture.h"

#include "Model/ModelFiles.h"
#include "UI/Canvas/CanvasArea.h"
#include "UI/Canvas/CanvasFooter.h"
#include "UI/Canvas/CanvasHeader.h"
#include "UI/Canvas/PairLimitPopover.h"
#include "UI/Canvas/SettingsPopover.h"
#include "UI/Cards/AddPairButton.h"
#include "UI/Controls/ElidedComboBox.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Controls/ToggleSwitch.h"
#include "UI/Window/ContentView.h"
#include "UI/Window/DeviceRow.h"
#include "UI/Window/DeviceSidebar.h"
#include "UI/Window/PresetMenu.h"
#include "UI/Window/PresetMessageLine.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>

namespace {

bool breaksTheLine(const QString& text)
{
    return std::ranges::any_of(text, [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph;
    });
}

// The text fits the width it has, in the font it is drawn in.
void expectFits(const QString& text, const QFontMetrics& metrics, int width)
{
    EXPECT_LE(metrics.horizontalAdvance(text), width) << text.left(60).toStdString();
}

}

class NamesOnScreenTest : public DeviceCanvasFixture {
protected:
    void TearDown() override
    {
        content.reset();
        DeviceCanvasFixture::TearDown();
    }

    // A device of that name, fed from an application of that name that is not running, beside a
    // hardware output of that name and a loopback sink named after it, and a scene of that name.
    void showWindowFor(const std::string& name)
    {
        content.reset();
        store.reset();
        forgetFiles();
        SimProfile profile = *SimProfile::builtin("default");
        for (auto& d : profile.devices)
            if (d.uid == "BuiltInSpeakerDevice")
                d.name = name;
            else if (d.name == "BlackHole 2ch")
                d.name = "BlackHole " + name;
        useMachine(profile);
        VirtualDeviceConfig device;
        device.name = name;
        device.clockDeviceUID = "BuiltInSpeakerDevice";
        const std::string app = "/Applications/" + name + ".app";
        device.pairs = { ChannelPair::fromSourceKeys({ app }) };
        device.sources = { app };
        std::filesystem::create_directories(appSupport());
        ASSERT_TRUE(ModelFiles::saveConfigs(configPath(), { device }));
        permissions = std::make_shared<SimulatedPermissions>(SimulatedPermissions::Script {});
        installPermissionService(permissions);
        makeStore().start();
        store->savePreset(name);
        content = std::make_unique<ContentView>(*store);
        content->resize(1200, 760);
        content->show();
        content->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(content.get()));
        settle();
    }

    CanvasView& canvasShown() const
    {
        auto* shown = qobject_cast<CanvasView*>(content->editor());
        EXPECT_NE(shown, nullptr);
        return *shown;
    }

    // A window (a dialog, a menu, a list) fits on the screen, where the window system places it;
    // any other widget lies inside its window.
    static void expectOnScreen(QWidget* widget, const char* where)
    {
        ASSERT_NE(widget, nullptr) << where;
        if (widget->isWindow()) {
            const QSize screen = widget->screen()->availableGeometry().size();
            EXPECT_TRUE(widget->frameGeometry().width() <= screen.width()
                && widget->frameGeometry().height() <= screen.height())
                << where << ": " << widget->frameGeometry().width() << "x" << widget->frameGeometry().height()
                << " on " << screen.width() << "x" << screen.height();
            return;
        }
        const QRect shown(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
        EXPECT_TRUE(widget->window()->rect().contains(shown))
            << where << ": " << shown.x() << "+" << shown.width() << " in " << widget->window()->width();
    }

    std::unique_ptr<ContentView> content;
};

TEST_F(NamesOnScreenTest, EveryPlaceShowsANameOnOneLineAndStaysOnScreen)
{
    struct Shown {
        QStringList texts;
        QWidget* onScreen = nullptr;
    };
    struct Place {
        const char* where;
        std::function<Shown()> open;
        std::function<void()> close = [] {};
    };
    QPointer<QMessageBox> confirmation;
    QPointer<QMenu> scenes;
    bool longName = false;
    int footerHeight = 0, messageHeight = 0; // with a plain name
    const Place places[] = {
        { "canvas header",
            [&] {
                CanvasHeader* header = canvasShown().header();
                // A name that fits keeps its natural width, the rename button right beside it.
                if (header->nameLabel()->shownText() == ElidedLabel::oneLine(header->nameLabel()->text()))
                    EXPECT_EQ(header->nameLabel()->width(), header->nameLabel()->sizeHint().width());
                return Shown { { header->nameLabel()->shownText() }, header->enableSwitch() };
            } },
        { "sidebar row",
            [&] {
                DeviceRow* row = content->sidebar()->rows().front();
                return Shown { { row->shownName() }, row->nameLabel() };
            } },
        { "delete confirmation",
            [&] {
                DeviceRow* row = content->sidebar()->rows().front();
                row->confirmDelete();
                settle();
                confirmation = row->confirmation();
                return Shown { { confirmation ? confirmation->text() : QString() }, confirmation };
            },
            [&] {
                if (confirmation)
                    confirmation->reject();
                settle();
            } },
        { "footer status",
            [&] {
                CanvasFooter* footer = canvasShown().area()->footer();
                EXPECT_TRUE(footer->statusText().endsWith("还没开始出声"))
                    << footer->statusText().toStdString();
                if (!footerHeight)
                    footerHeight = footer->height();
                EXPECT_EQ(footer->height(), footerHeight);
                return Shown { { footer->statusText() }, footer };
            } },
        { "scene message",
            [&] {
                // Saving the scene said so under the sidebar's header: on one line that keeps its
                // height, so the device list below keeps its room.
                PresetMessageLine* line = content->sidebar()->presetMessage();
                EXPECT_TRUE(line->isVisible());
                if (!messageHeight)
                    messageHeight = line->height();
                EXPECT_EQ(line->height(), messageHeight);
                EXPECT_LE(line->width(), content->sidebar()->width());
                expectFits(line->shownText(), line->fontMetrics(), line->contentsRect().width());
                EXPECT_EQ(line->shownText().contains(QStringLiteral("…")), longName)
                    << line->shownText().toStdString();
                return Shown { { line->shownText() }, line };
            } },
        { "pair limit sentence",
            [&] {
                // The sink's two channels hold the one pair: the popover names the sink in a
                // sentence, where a name is as short as in any sentence.
                AddPairButton* add = canvasShown().area()->addPairButton();
                QTest::mouseClick(add, Qt::LeftButton);
                settle();
                EXPECT_NE(add->popover(), nullptr);
                if (!add->popover())
                    return Shown {};
                const MessageLabel* sentence = add->popover()->sentence();
                const QStringList lines = sentence->shownLines();
                const QString text = lines.join(QString());
                const qsizetype open = text.indexOf(QStringLiteral("「")) + 1;
                const QString sink = text.mid(open, text.lastIndexOf(QStringLiteral("」")) - open);
                EXPECT_TRUE(sink.startsWith(QStringLiteral("BlackHole "))) << text.left(60).toStdString();
                expectFits(sink, sentence->fontMetrics(), ElidedLabel::nameWidth);
                EXPECT_EQ(sink.contains(QStringLiteral("…")), longName);
                return Shown { lines, add->popover() };
            },
            [&] {
                if (PairLimitPopover* popover = canvasShown().area()->addPairButton()->popover())
                    popover->close();
                settle();
            } },
        { "clock picker",
            [&] {
                QTest::mouseClick(canvasShown().header()->settingsButton(), Qt::LeftButton);
                settle();
                SettingsPopover* popover = canvasShown().header()->settingsPopover();
                EXPECT_NE(popover, nullptr);
                if (!popover)
                    return Shown {};
                ElidedComboBox* picker = popover->clockPicker();
                // The closed box shows the chosen device within its fixed width.
                EXPECT_EQ(picker->width(), 220);
                EXPECT_GE(picker->currentIndex(), 0);
                const QString closed = picker->shownText();
                EXPECT_FALSE(breaksTheLine(closed)) << closed.left(60).toStdString();
                expectFits(closed, picker->fontMetrics(), picker->labelWidth());
                EXPECT_EQ(closed.contains(QStringLiteral("…")), longName) << closed.toStdString();
                picker->showPopup();
                settle();
                QStringList texts;
                for (int i = 0; i < picker->count(); ++i)
                    texts << picker->itemText(i);
                return Shown { texts, picker->view()->window() };
            },
            [&] {
                if (SettingsPopover* popover = canvasShown().header()->settingsPopover()) {
                    popover->clockPicker()->hidePopup();
                    popover->close();
                }
                settle();
            } },
        { "scenes menu",
            [&] {
                PresetMenu* button = content->sidebar()->presetMenu();
                QTest::mouseClick(button, Qt::LeftButton);
                settle();
                scenes = button->openMenu();
                QStringList texts;
                if (scenes)
                    for (QAction* a : scenes->actions())
                        texts << a->text();
                // A scene's entry is as short as a name in any menu, whatever room Qt leaves the
                // menu on the screen, so that its submenu arrow stays.
                if (scenes)
                    for (QAction* a : scenes->actions())
                        if (a->menu()) {
                            expectFits(a->text(), scenes->fontMetrics(), ElidedLabel::nameWidth);
                            EXPECT_EQ(a->text().contains(QStringLiteral("…")), longName);
                        }
                return Shown { texts, scenes };
            },
            [&] {
                if (scenes)
                    scenes->close();
                settle();
            } },
    };
    const std::string names[] = { "Plain", "A\nB", "Built-in\tSpeakers", "Studio " + std::string(1993, 'x'),
        "「晚间」直播" + std::string(1990, 'x') };
    for (const std::string& name : names) {
        longName = name.size() > 1000;
        showWindowFor(name);
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(place.where) + " with " + name.substr(0, 20));
            const Shown shown = place.open();
            for (const QString& text : shown.texts)
                EXPECT_FALSE(breaksTheLine(text)) << text.left(60).toStdString();
            expectOnScreen(shown.onScreen, place.where);
            if (name.size() > 1000 && shown.onScreen)
                saveShot(*shown.onScreen->window(), QStringLiteral("long-name-") + place.where);
            place.close();
        }
    }
    // The longest name ends in an ellipsis in the header rather than at the window's edge.
    EXPECT_TRUE(canvasShown().header()->nameLabel()->shownText().endsWith(QStringLiteral("…")));
}
