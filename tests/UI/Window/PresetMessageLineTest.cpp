// The scene message under the sidebar's header against the real store, as it is drawn: a scene
// change that "scenes.json" could not take says why in full however long the scene's name.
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
        const QString message = QString::fromStdString(*store->presetMessage());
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

    std::shared_ptr<ScriptedFilePanels> panels = std::make_shared<ScriptedFilePanels>();
    TempFolder outside { "scenes-outside" };
    std::unique_ptr<DeviceSidebar> sidebar;
};

TEST_F(PresetMessageLineTest, AFailedSceneChangeKeepsItsCauseWholeAndShortensTheName)
{
    const QString names[] = {
        QStringLiteral("开头") + QString(296, u'长') + QStringLiteral("结尾"),
        QStringLiteral("Begin") + QString(290, u'x') + QStringLiteral("Ended"),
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
                EXPECT_NE(s.presetMessage()->find("没能保存："), std::string::npos) << *s.presetMessage();
                expectDrawnWholeButTheName(name);
            }
    saveShot(*sidebar, "sidebar-scene-not-saved-long-name");
}
