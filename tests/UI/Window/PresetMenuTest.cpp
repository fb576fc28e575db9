// The scenes menu in the sidebar header, driven with real clicks and keys against the real store:
// its entries, saving under a typed or offered name, applying, overwriting, deleting, exporting.
#include "UI/UiFixture.h"
#include "support/TempFolder.h"

#include "Model/ModelFiles.h"
#include "Platform/FilePanels.h"
#include "UI/Window/PresetMenu.h"
#include "UI/Window/PresetSavePopover.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <stdexcept>

namespace {

// Types the text key by key; also characters that have no key of their own.
void type(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

Preset named(const std::string& name)
{
    Preset p;
    p.name = name;
    return p;
}

}

class PresetMenuTest : public UiFixture {
protected:
    void TearDown() override
    {
        button.reset();
        installFilePanels(nullptr);
        settle();
        UiFixture::TearDown();
    }

    PresetMenu& menuOf(RouterStore& s)
    {
        button = std::make_unique<PresetMenu>(s);
        button->show();
        settle();
        return *button;
    }

    // Opens the menu with a click on its button.
    QMenu& open()
    {
        QTest::mouseClick(button.get(), Qt::LeftButton);
        settle();
        EXPECT_NE(button->openMenu(), nullptr);
        return *button->openMenu();
    }

    // The entry of that title. A missing one ends the test as failed before anything reaches
    // through it.
    static QAction& titled(QMenu& menu, const QString& title)
    {
        for (QAction* a : menu.actions())
            if (a->text() == title)
                return *a;
        throw std::runtime_error("no entry " + title.toStdString());
    }

    // Clicks the entry; a submenu entry opens its submenu, which is returned.
    static QMenu* choose(QMenu& menu, const QString& title)
    {
        QAction* action = &titled(menu, title);
        // A chosen action closes the menu, which then goes with its actions.
        QPointer<QMenu> submenu = action->menu();
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
        settle();
        // A submenu opens after the menu's short delay.
        for (int i = 0; submenu && !submenu->isVisible() && i < 100; ++i)
            QTest::qWait(10);
        return submenu;
    }

    static std::vector<QString> entries(QMenu& menu)
    {
        std::vector<QString> texts;
        for (QAction* a : menu.actions())
            texts.push_back(a->isSeparator() && a->text().isEmpty() ? QStringLiteral("—") : a->text());
        return texts;
    }

    std::vector<std::string> sceneNames() const
    {
        std::vector<std::string> names;
        for (const auto& p : store->presets())
            names.push_back(p.name);
        return names;
    }

    std::unique_ptr<PresetMenu> button;
};

TEST_F(PresetMenuTest, WithoutScenesTheMenuOffersSavingUnderTheFirstName)
{
    auto& s = started();
    auto& menuButton = menuOf(s);
    EXPECT_EQ(menuButton.toolTip(), "预设 / 场景");
    QMenu& menu = open();
    EXPECT_EQ(entries(menu),
        (std::vector<QString> {
            "切换预设", "还没有预设", "—", "保存当前为预设…", "—", "导出预设…", "导入预设…" }));
    EXPECT_FALSE(titled(menu, "还没有预设").isEnabled());
    saveShot(menu, "preset-menu-empty");

    choose(menu, "保存当前为预设…");
    PresetSavePopover* popover = menuButton.savePopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->nameField()->text(), "预设 1");
    EXPECT_EQ(popover->nameField()->placeholderText(), "名称");
    saveShot(*popover, "preset-save-popover");

    popover->nameField()->selectAll();
    type(popover->nameField(), "晚间 & 周末");
    QTest::keyClick(popover->nameField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(sceneNames(), std::vector<std::string> { "晚间 & 周末" });
    EXPECT_EQ(s.presets()[0].devices, s.configs());
    EXPECT_EQ(menuButton.savePopover(), nullptr);
    EXPECT_EQ(menuButton.newName(), "晚间 & 周末"); // kept after the popover closed
}

TEST_F(PresetMenuTest, TheSectionHeaderStandsClearOfTheMenuTop)
{
    auto& s = started();
    menuOf(s);
    QMenu& menu = open();
    const QRect header = menu.actionGeometry(&titled(menu, "切换预设"));
    const int textHeight = menu.fontMetrics().height();
    // Room above and below the title, as between the other entries.
    EXPECT_GE(header.height() - textHeight, 8);
    EXPECT_LE(header.bottom() + 1, menu.actionGeometry(&titled(menu, "还没有预设")).top());
    // On screen: the title's first light pixels lie below the menu's edge, not on it.
    const QImage shot = menu.grab().toImage();
    int firstInk = -1;
    for (int y = 0; y < header.bottom() && firstInk < 0; ++y)
        for (int x = header.left(); x < header.right(); ++x)
            if (qGray(shot.pixel(x, y)) > 140) {
                firstInk = y;
                break;
            }
    EXPECT_GE(firstInk, 5);
    menu.close();
}

TEST_F(PresetMenuTest, SceneSubmenuAppliesOverwritesAndDeletes)
{
    auto& s = started();
    s.savePreset("工作 & 学习");
    s.addDevice();
    ASSERT_EQ(s.configs().size(), 2u);
    menuOf(s);

    QMenu* scene = choose(open(), "工作 && 学习"); // the name as it is, "&" included
    ASSERT_NE(scene, nullptr);
    const auto items = entries(*scene);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], QString::fromStdString(s.presets()[0].summary()));
    EXPECT_FALSE(scene->actions()[0]->isEnabled());
    EXPECT_EQ(std::vector<QString>(items.begin() + 1, items.end()),
        (std::vector<QString> { "—", "应用", "用当前配置覆盖", "删除" }));
    saveShot(*scene, "preset-menu-scene");
    choose(*scene, "应用");
    ASSERT_EQ(s.configs().size(), 1u);
    EXPECT_EQ(textOf(s.presetMessage()), "已切换到「工作 & 学习」");

    s.addDevice();
    s.addDevice();
    scene = choose(open(), "工作 && 学习");
    ASSERT_NE(scene, nullptr);
    choose(*scene, "用当前配置覆盖");
    ASSERT_EQ(sceneNames(), std::vector<std::string> { "工作 & 学习" });
    EXPECT_EQ(s.presets()[0].devices.size(), 3u);

    scene = choose(open(), "工作 && 学习");
    ASSERT_NE(scene, nullptr);
    choose(*scene, "删除"); // at once, without a question
    EXPECT_TRUE(s.presets().empty());
    EXPECT_EQ(entries(open())[1], "还没有预设");
    button->openMenu()->close();
}

TEST_F(PresetMenuTest, OfferedNameIsNeverOneAlreadyTaken)
{
    struct Case {
        std::vector<std::string> names;
        QString offered;
    };
    const Case cases[]
        = { { {}, "预设 1" }, { { "甲", "乙" }, "预设 3" }, { { "预设 1", "预设 3" }, "预设 4" },
              { { "预设 2", "预设 3", "预设 4" }, "预设 5" }, { { "预设 3" }, "预设 2" } };
    for (const auto& c : cases) {
        std::vector<Preset> presets;
        for (const auto& n : c.names)
            presets.push_back(named(n));
        EXPECT_EQ(PresetMenu::defaultName(presets), c.offered) << c.offered.toStdString();
    }

    // Saving under the offered name adds a scene; only a name typed on purpose replaces one.
    auto& s = started();
    s.savePreset("预设 1");
    s.savePreset("预设 3");
    const auto third = s.presets()[1];
    auto& menuButton = menuOf(s);
    choose(open(), "保存当前为预设…");
    ASSERT_NE(menuButton.savePopover(), nullptr);
    EXPECT_EQ(menuButton.savePopover()->nameField()->text(), "预设 4");
    QTest::mouseClick(menuButton.savePopover()->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(sceneNames(), (std::vector<std::string> { "预设 1", "预设 3", "预设 4" }));
    EXPECT_EQ(s.presets()[1], third);

    s.addDevice();
    choose(open(), "保存当前为预设…");
    QLineEdit* field = menuButton.savePopover()->nameField();
    field->selectAll();
    type(field, "预设 3");
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(sceneNames(), (std::vector<std::string> { "预设 1", "预设 3", "预设 4" }));
    EXPECT_EQ(s.presets()[1].devices.size(), 2u);
}

TEST_F(PresetMenuTest, CancelBlankNameOrAClickElsewhereSaveNothing)
{
    auto& s = started();
    auto& menuButton = menuOf(s);

    choose(open(), "保存当前为预设…");
    QTest::mouseClick(menuButton.savePopover()->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(menuButton.savePopover(), nullptr);

    choose(open(), "保存当前为预设…");
    QLineEdit* field = menuButton.savePopover()->nameField();
    field->selectAll();
    type(field, "   ");
    QTest::mouseClick(menuButton.savePopover()->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(menuButton.savePopover(), nullptr); // closed, and the store ignored the blank name

    choose(open(), "保存当前为预设…");
    menuButton.savePopover()->close(); // what a click outside the popup does
    settle();
    EXPECT_TRUE(s.presets().empty());
}

TEST_F(PresetMenuTest, ExportAndImportGoThroughTheFilePanels)
{
    auto panels = std::make_shared<ScriptedFilePanels>();
    installFilePanels(panels);
    TempFolder folder("scenes");
    const auto file = folder.path() / "mine.json";
    auto& s = started();
    s.savePreset("导出的");
    menuOf(s);

    panels->answerSave(file);
    choose(open(), "导出预设…");
    ASSERT_EQ(panels->saveRequests().size(), 1u);
    EXPECT_EQ(panels->saveRequests()[0].suggestedName, "Tavrine-scenes.json");
    ASSERT_TRUE(std::filesystem::exists(file));

    s.deletePreset(s.presets()[0].id);
    panels->answerOpen(file);
    choose(open(), "导入预设…");
    EXPECT_EQ(panels->openRequests().size(), 1u);
    EXPECT_EQ(sceneNames(), std::vector<std::string> { "导出的" });
}

TEST_F(PresetMenuTest, AMenuOfFiveHundredScenesScrollsAndItsCommandsStayReachable)
{
    std::vector<Preset> scenes;
    for (int k = 1; k <= 500; ++k)
        scenes.push_back(named("场景 " + std::to_string(k)));
    started();
    store.reset();
    ASSERT_TRUE(ModelFiles::savePresets(appSupport() / ModelFiles::scenesFileName, scenes));
    auto& reread = fakeStore();
    reread.start();
    ASSERT_EQ(reread.presets().size(), 500u);
    auto panels = std::make_shared<ScriptedFilePanels>();
    installFilePanels(panels);
    menuOf(reread);

    QMenu& menu = open();
    saveShot(menu, "preset-menu-500-scenes");
    // One column as tall as the screen at most, not columns past its edges.
    const QSize screen = menu.screen()->availableGeometry().size();
    EXPECT_LE(menu.height(), screen.height());
    EXPECT_LE(menu.width(), screen.width());
    EXPECT_EQ(
        menu.actionGeometry(&titled(menu, "场景 1")).x(), menu.actionGeometry(&titled(menu, "场景 500")).x());

    // The commands after the scenes are reached with the keys and then lie inside the menu.
    QTest::keyClick(&menu, Qt::Key_End);
    settle();
    ASSERT_NE(menu.activeAction(), nullptr);
    EXPECT_EQ(menu.activeAction()->text(), "导入预设…");
    QTest::keyClick(&menu, Qt::Key_Up);
    settle();
    QAction* exportScenes = &titled(menu, "导出预设…");
    ASSERT_EQ(menu.activeAction(), exportScenes);
    const QRect shown = menu.actionGeometry(exportScenes);
    EXPECT_TRUE(menu.rect().contains(shown)) << shown.y() << " in " << menu.height();

    // A click there exports all five hundred.
    TempFolder folder("scenes");
    const auto file = folder.path() / "all.json";
    panels->answerSave(file);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, shown.center());
    settle();
    ASSERT_EQ(panels->saveRequests().size(), 1u);
    EXPECT_EQ(ModelFiles::loadPresets(file).items.size(), 500u);
}
