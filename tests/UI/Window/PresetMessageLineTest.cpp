// The scene message under the sidebar's header against the real store, as it is drawn: a scene
// change that "scenes.json" could not take says why in full however long the scene's name, a name
// is shortened as a name whatever marks it holds, and the line stays low at every sidebar width.
#include "UI/DrawnMessage.h"
#include "UI/DrawnText.h"
#include "UI/UiFixture.h"

#include "Model/ModelJson.h"
#include "Platform/FilePanels.h"
#include "UI/Window/DeviceSidebar.h"
#include "UI/Window/PresetMessageLine.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <QFontMetrics>
#include <QScrollArea>

class PresetMessageLineTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        installFilePanels(panels);
    }

    void TearDown() override
    {
        sidebar.reset();
        installFilePanels(nullptr);
        settle();
        UiFixture::TearDown();
    }

    static Preset scene(const std::string& name)
    {
        Preset p;
        p.name = name;
        return p;
    }

    // A started store holding the scenes, shown in a sidebar of the default width. Left alone:
    // "scenes.json" could not be read and no copy of it kept, so it is never written; the scenes
    // are then in the store only.
    RouterStore& sidebarWith(const std::vector<Preset>& scenes, bool leftAlone)
    {
        sidebar.reset();
        store.reset();
        forgetFiles();
        if (leftAlone) {
            writeAppSupportFile(ModelFiles::scenesFileName, "not a scene list");
            keepCopy = [](const std::filesystem::path&) { return std::optional<std::filesystem::path>(); };
        } else {
            writeAppSupportFile(ModelFiles::scenesFileName, *ModelJson::encodePresets(scenes));
        }
        calls = std::make_shared<EngineCalls>();
        auto& s = makeStore(observedEngines(calls));
        keepCopy = nullptr;
        s.start();
        if (leftAlone && !scenes.empty()) {
            importFrom(sceneFile(scenes));
            EXPECT_EQ(s.presets().size(), scenes.size());
        }
        s.setPresetMessage(std::nullopt);
        sidebar = std::make_unique<DeviceSidebar>(s);
        sidebar->resize(244, 620);
        sidebar->show();
        settle();
        return s;
    }

    // A file of these scenes to import.
    std::filesystem::path sceneFile(const std::vector<Preset>& scenes)
    {
        const auto file = outside.path() / "import.json";
        EXPECT_TRUE(FileContents::write(file, *ModelJson::encodePresets(scenes)));
        return file;
    }

    void importFrom(const std::filesystem::path& file)
    {
        panels->answerOpen(file);
        store->importPresets();
    }

    // The store's message as the line draws it: every drawn line within the line's width and
    // height, the message whole but for the name, which is shortened in its middle.
    void expectDrawnWholeButTheName(const QString& name)
    {
        ASSERT_TRUE(store->presetMessage());
        const QString message = QString::fromStdString(store->presetMessage()->text);
        PresetMessageLine* line = sidebar->presetMessage();
        ASSERT_TRUE(line->isVisible());
        const QStringList lines = DrawnText::linesOf(*line);
        ASSERT_FALSE(lines.isEmpty());
        const QFontMetrics metrics = line->fontMetrics();
        for (const QString& each : lines)
            EXPECT_LE(metrics.horizontalAdvance(each), line->contentsRect().width()) << each.toStdString();
        EXPECT_GE(
            line->contentsRect().height(), metrics.height() + (lines.size() - 1) * metrics.lineSpacing());
        expectWholeButTheName(lines, message, name);
    }

    // The height of the line showing that many lines of text.
    int heightOfLines(qsizetype lines) const
    {
        const QFontMetrics metrics = sidebar->presetMessage()->fontMetrics();
        const QMargins margins = sidebar->presetMessage()->contentsMargins();
        return metrics.height() + int(lines - 1) * metrics.lineSpacing() + margins.top() + margins.bottom();
    }

    std::shared_ptr<ScriptedFilePanels> panels = std::make_shared<ScriptedFilePanels>();
    TempFolder outside { "scenes-outside" };
    std::unique_ptr<DeviceSidebar> sidebar;
};

TEST_F(PresetMessageLineTest, AFailedSceneChangeKeepsItsCauseWholeAndShortensTheName)
{
    const QString names[] = {
        QStringLiteral("开头") + QString(296, u'长') + QStringLiteral("结尾"),
        QStringLiteral("Begin") + QString(290, u'x') + QStringLiteral("Ended"),
        // Chinese text quotes with these marks, in names too.
        QStringLiteral("A」") + QString(200, u'b'),
    };
    std::string plain; // the name of the case
    struct Operation {
        const char* what;
        bool sceneThere; // the scene is in the list before
        std::function<void(RouterStore&, const std::filesystem::path& sceneFile)> run;
    };
    const Operation operations[] = {
        { "save", false, [&](RouterStore& s, auto&) { s.savePreset(plain); } },
        { "overwrite", true, [&](RouterStore& s, auto&) { s.savePreset(plain); } },
        { "delete", true, [](RouterStore& s, auto&) { s.deletePreset(s.presets().front().id); } },
        { "import", false, [this](RouterStore&, auto& file) { importFrom(file); } },
    };
    for (const QString& name : names)
        for (const bool leftAlone : { false, true })
            for (const Operation& op : operations) {
                SCOPED_TRACE(std::string(op.what) + (leftAlone ? ", file left alone" : ", disk full") + ", "
                    + name.left(5).toStdString());
                plain = name.toStdString();
                auto& s = sidebarWith(
                    op.sceneThere ? std::vector { scene(plain) } : std::vector<Preset> {}, leftAlone);
                const auto file = sceneFile({ scene(plain) });
                {
                    std::optional<FileSizeLimit> full;
                    if (!leftAlone)
                        full.emplace(1);
                    op.run(s, file);
                }
                settle();
                ASSERT_TRUE(s.presetMessage());
                EXPECT_NE(s.presetMessage()->text.find("没能保存："), std::string::npos)
                    << s.presetMessage()->text;
                expectDrawnWholeButTheName(name);
            }
    saveShot(*sidebar, "sidebar-scene-not-saved-long-name");
}

// A name may hold the marks the message sets it in: 「晚间」直播 is an ordinary scene name. Every
// outcome that names a scene or a file shortens that name as a whole, and two lines at most keep
// the device list below where a two-line message would.
TEST_F(PresetMessageLineTest, ANameHoldingQuotationMarksIsShortenedAsAWhole)
{
    const QString sceneNames[] = {
        QStringLiteral("「晚间」直播").repeated(50) + QString(300, u'x'),
        QStringLiteral("A」") + QString(200, u'b'),
        QStringLiteral("开「头") + QString(200, u'y') + QStringLiteral("」结」尾"),
    };
    struct Operation {
        const char* what;
        std::function<QString(RouterStore&, const QString& name)> run; // the name the message names
    };
    const Operation operations[] = {
        { "apply",
            [](RouterStore& s, const QString& name) {
                s.applyPreset(s.presets().front());
                return name;
            } },
        { "save",
            [](RouterStore& s, const QString& name) {
                s.savePreset(name.toStdString());
                return name;
            } },
        { "export",
            [this](RouterStore& s, const QString& name) {
                // A file's name has room for a few dozen characters.
                const QString file = name.left(60) + ".json";
                panels->answerSave(outside.path() / file.toStdString());
                s.exportPresets();
                return file;
            } },
    };
    for (const QString& name : sceneNames)
        for (const Operation& op : operations) {
            SCOPED_TRACE(std::string(op.what) + ", " + name.left(6).toStdString());
            auto& s = sidebarWith({ scene(name.toStdString()) }, false);
            const int listAt = sidebar->list()->y();
            const QString named = op.run(s, name);
            settle();
            expectDrawnWholeButTheName(named);
            EXPECT_LE(DrawnText::linesOf(*sidebar->presetMessage()).size(), 2);
            EXPECT_LE(sidebar->list()->y(), listAt + heightOfLines(2));
        }
    saveShot(*sidebar, "sidebar-scene-name-with-quotation-marks");

    // Whatever the line is given: a name nobody marked gives way with the sentence after two lines.
    auto& s = sidebarWith({}, false);
    s.setPresetMessage(Message("已切换到「" + sceneNames[0].toStdString() + "」"));
    settle();
    EXPECT_EQ(DrawnText::linesOf(*sidebar->presetMessage()).size(), 2);
    EXPECT_EQ(sidebar->presetMessage()->height(), heightOfLines(2));
}

// A switch told while an earlier save still waits for room keeps its full time: the retry that
// saves the scene list takes back only the message that said the list was not saved.
TEST_F(PresetMessageLineTest, ARetryThatSavesTheScenesLeavesAnotherMessageItsTime)
{
    auto& s = sidebarWith({ scene("S0"), scene("S1") }, false);
    PresetMessageLine* line = sidebar->presetMessage();
    {
        FileSizeLimit full(1);
        s.savePreset("Full");
    }
    settle();
    EXPECT_TRUE(line->text().contains(QStringLiteral("没能保存"))) << line->text().toStdString();
    advance(1);
    s.applyPreset(s.presets()[1]);
    settle();
    EXPECT_EQ(line->text(), QStringLiteral("已切换到「S1」"));

    // The space is there again: the retry writes the list meanwhile.
    advance(PresetMessageLine::shownFor.count() - 0.5);
    settle();
    EXPECT_TRUE(s.failedWrites().empty());
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("已切换到「S1」"));
    advance(1);
    settle();
    EXPECT_FALSE(line->isVisible());
}

// The same outcome again while it shows is news of its own: it shows for its whole time from
// then on, not what was left of the first one's.
TEST_F(PresetMessageLineTest, AnOutcomeRepeatedWhileItShowsKeepsItsWholeTime)
{
    const auto notScenes = outside.path() / "notes.json";
    ASSERT_TRUE(FileContents::write(notScenes, "{ not scenes"));
    struct Operation {
        const char* what;
        std::function<void(RouterStore&)> run;
        QString told;
    };
    const Operation operations[] = {
        { "save", [](RouterStore& s) { s.savePreset("A"); }, QStringLiteral("已保存「A」") },
        { "apply", [](RouterStore& s) { s.applyPreset(s.presets().front()); },
            QStringLiteral("已切换到「A」") },
        { "export",
            [this](RouterStore& s) {
                panels->answerSave(outside.path() / "out.json");
                s.exportPresets();
            },
            QStringLiteral("已导出到 out.json") },
        { "import", [this](RouterStore&) { importFrom(sceneFile({ scene("A") })); },
            QStringLiteral("已导入 1 个场景") },
        { "failed import", [&](RouterStore&) { importFrom(notScenes); },
            QStringLiteral("导入失败：文件格式不对") },
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.what);
        auto& s = sidebarWith({ scene("A") }, false);
        PresetMessageLine* line = sidebar->presetMessage();
        op.run(s);
        settle();
        ASSERT_EQ(line->text(), op.told);
        advance(2.5);
        op.run(s);
        settle();

        advance(PresetMessageLine::shownFor.count() - 0.5);
        settle();
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->text(), op.told);
        EXPECT_TRUE(s.presetMessage());
        advance(1);
        settle();
        EXPECT_FALSE(line->isVisible());
        EXPECT_FALSE(s.presetMessage());
    }
}

// At every width the sidebar may have, the line is as tall as the lines it draws, and a failure
// that fits one line with its name shortened to a third of it stays on that line. Two lines are
// the most it takes: at 240 the longest cause would need three beside a name a third of a line
// wide, so the name gives up more and the cause stays whole on two; at the narrowest sidebar the
// longest cause gives way at their end.
TEST_F(PresetMessageLineTest, AtEverySidebarWidthTheLineIsAsTallAsItsLines)
{
    const QString longName = QStringLiteral("开头") + QString(300, u'长') + QStringLiteral("结尾");
    enum class Shown { whole, nameShortened, cut };
    struct Case {
        int width;
        QString name;
        bool leftAlone; // else the disk is full
        qsizetype lines;
        Shown shown;
    };
    const Case cases[] = {
        { 200, "A", false, 2, Shown::whole },
        { 200, longName, false, 2, Shown::nameShortened },
        { 240, longName, true, 2, Shown::nameShortened },
        { 300, longName, false, 1, Shown::nameShortened },
        { 420, longName, false, 1, Shown::nameShortened },
        { 200, longName, true, 2, Shown::cut },
        { 300, longName, true, 2, Shown::nameShortened },
        { 420, longName, true, 2, Shown::nameShortened },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + ", " + c.name.left(4).toStdString()
            + (c.leftAlone ? ", file left alone" : ", disk full"));
        auto& s = sidebarWith({}, c.leftAlone);
        sidebar->resize(c.width, 620);
        settle();
        {
            std::optional<FileSizeLimit> full;
            if (!c.leftAlone)
                full.emplace(1);
            s.savePreset(c.name.toStdString());
        }
        settle();
        PresetMessageLine* line = sidebar->presetMessage();
        const QStringList lines = DrawnText::linesOf(*line);
        EXPECT_EQ(lines.size(), c.lines) << lines.join(" / ").toStdString();
        EXPECT_EQ(line->height(), heightOfLines(lines.size())) << lines.join(" / ").toStdString();
        if (c.shown == Shown::nameShortened)
            expectDrawnWholeButTheName(c.name);
        else if (c.shown == Shown::whole)
            EXPECT_EQ(lines.join(QString()), line->text());
        else
            EXPECT_TRUE(lines.back().endsWith(u'…')) << lines.join(" / ").toStdString();
    }
}
