// The scene export through Qt's save dialog as the program shows it: a name typed without ".json"
// is saved with it, and the question whether to replace a file is asked about that file.
#include "UI/UiFixture.h"

#include "App/QtFilePanels.h"
#include "Model/ModelFiles.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

class QtFilePanelsTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        installFilePanels(std::make_shared<QtFilePanels>([]() -> QWidget* { return nullptr; }));
    }

    void TearDown() override
    {
        installFilePanels(nullptr);
        UiFixture::TearDown();
    }

    // The dialog of that kind that waits for an answer, once it shows.
    template <typename Dialog> static Dialog* awaitModal()
    {
        Dialog* shown = nullptr;
        QTest::qWaitFor(
            [&] {
                shown = qobject_cast<Dialog*>(QApplication::activeModalWidget());
                return shown && shown->isVisible();
            },
            5000);
        return shown;
    }

    // Types the name into the save dialog's name field and presses its save button.
    static void save(QFileDialog* dialog, const QString& name)
    {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(name);
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Save)->click();
        settle();
    }

    // Exports the scenes, answering the panel as `answer` does once it shows.
    void exportAnswering(RouterStore& s, std::function<void(QFileDialog*)> answer)
    {
        bool answered = false;
        QTimer::singleShot(0, qApp, [&] {
            QFileDialog* dialog = awaitModal<QFileDialog>();
            answered = true;
            ASSERT_NE(dialog, nullptr);
            answer(dialog);
        });
        s.exportPresets();
        EXPECT_TRUE(answered);
    }

    // Answers the question whether to replace a file, once it shows, with that button; the
    // question asked.
    static void answerQuestion(QMessageBox::StandardButton answer, QString* asked = nullptr)
    {
        QTimer::singleShot(0, qApp, [answer, asked] {
            auto* question = awaitModal<QMessageBox>();
            ASSERT_NE(question, nullptr);
            if (asked)
                *asked = question->text();
            question->button(answer)->click();
        });
    }

    std::string bytesOf(const std::filesystem::path& file) const { return FileContents::read(file).bytes; }
};

TEST_F(QtFilePanelsTest, ANameTypedWithoutJsonIsSavedWithItAndAReplaceIsAskedAboutThatFile)
{
    auto& s = started();
    s.savePreset("A");
    const auto plain = home / "plain.json";

    exportAnswering(s, [](QFileDialog* dialog) { save(dialog, "plain"); });
    EXPECT_EQ(textOf(s.presetMessage()), "已导出到 plain.json");
    EXPECT_EQ(bytesOf(plain), bytesOf(appSupport() / "scenes.json"));
    EXPECT_FALSE(std::filesystem::exists(home / "plain"));

    // The same name again: the dialog asks about plain.json, and "No" leaves it as it is.
    ASSERT_TRUE(FileContents::write(plain, "an earlier export"));
    s.setPresetMessage(std::nullopt);
    QString asked;
    exportAnswering(s, [&](QFileDialog* dialog) {
        answerQuestion(QMessageBox::No, &asked);
        save(dialog, "plain");
        EXPECT_TRUE(dialog->isVisible()) << "the dialog waits for another name";
        dialog->reject();
    });
    EXPECT_TRUE(asked.contains("plain.json")) << asked.toStdString();
    EXPECT_EQ(bytesOf(plain), "an earlier export");
    EXPECT_EQ(textOf(s.presetMessage()), std::nullopt);

    exportAnswering(s, [](QFileDialog* dialog) {
        answerQuestion(QMessageBox::Yes);
        save(dialog, "plain");
    });
    EXPECT_EQ(textOf(s.presetMessage()), "已导出到 plain.json");
    EXPECT_EQ(bytesOf(plain), bytesOf(appSupport() / "scenes.json"));

    // The name of a folder opens the folder, as before.
    std::filesystem::create_directory(home / "Exports");
    exportAnswering(s, [](QFileDialog* dialog) {
        save(dialog, "Exports");
        EXPECT_TRUE(dialog->isVisible());
        save(dialog, "inner");
    });
    EXPECT_EQ(bytesOf(home / "Exports" / "inner.json"), bytesOf(appSupport() / "scenes.json"));
}
