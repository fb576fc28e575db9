// The scene export through Qt's save dialog as the program shows it: a name typed without ".json"
// is saved with it, and the question whether to replace a file is asked about that file, however
// the dialog is confirmed. Typing goes where the window system sends keys, so the typed cases need
// a dialog that holds the keyboard: they also run on a virtual X server.
#include "UI/UiFixture.h"

#include "App/QtFilePanels.h"
#include "Model/ModelFiles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>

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

    static QLineEdit* nameField(QFileDialog* dialog)
    {
        return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    }

    // Types the name over what the name field holds, as a user does, into the field that has the
    // keyboard (while the field offers completions, their popup holds it and passes the keys on).
    static void type(QFileDialog* dialog, const QString& name)
    {
        QLineEdit* field = nameField(dialog);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QWindow* holder = keyboardHolder();
                return field->hasFocus()
                    && (holder == dialog->windowHandle()
                        || holder == field->completer()->popup()->windowHandle());
            },
            3000))
            << "the name field never had the keyboard";
        press(Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : name) {
            QWindow* holder = keyboardHolder();
            ASSERT_TRUE(holder);
            QTest::keyClick(holder, c.toLatin1());
            settle();
        }
        ASSERT_EQ(field->text(), name);
    }

    static void pressReturn() { press(Qt::Key_Return); }

    static void clickSave(QFileDialog* dialog)
    {
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
        settle();
    }

    // Double-clicks the file's entry in the dialog's view of the folder, once it lists it.
    static void doubleClick(QFileDialog* dialog, const std::filesystem::path& file)
    {
        QAbstractItemView* view = nullptr;
        for (auto* shown : dialog->findChildren<QAbstractItemView*>())
            if ((shown->objectName() == "listView" || shown->objectName() == "treeView")
                && shown->isVisible())
                view = shown;
        ASSERT_NE(view, nullptr);
        auto* files = qobject_cast<QFileSystemModel*>(view->model());
        ASSERT_NE(files, nullptr);
        QRect entry;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                entry = view->visualRect(files->index(QString::fromStdString(file.string())));
                return entry.isValid();
            },
            3000))
            << file << " is not listed";
        // Through the window, which makes the second press a double-click as the window system does.
        QTest::mouseDClick(
            dialog->windowHandle(), Qt::LeftButton, {}, view->viewport()->mapTo(dialog, entry.center()));
        settle();
    }

    // The names in the folder.
    static std::set<std::string> namesIn(const std::filesystem::path& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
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
            // An answer cut short leaves no dialog waiting.
            if (HasFatalFailure() && dialog->isVisible())
                dialog->reject();
        });
        s.exportPresets();
        questions.stop(); // a question that never came answers nothing later
        EXPECT_TRUE(answered);
    }

    // From now on in this export, answers the question whether to replace a file with that button
    // as soon as it shows; the question asked.
    void answerQuestion(QMessageBox::StandardButton answer, QString* asked = nullptr)
    {
        questions.disconnect();
        QObject::connect(&questions, &QTimer::timeout, [this, answer, asked] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question || !question->isVisible())
                return;
            questions.stop();
            if (asked)
                *asked = question->text();
            question->button(answer)->click();
        });
        questions.start(10);
    }

    QTimer questions;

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

    exportAnswering(s, [&](QFileDialog* dialog) {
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

// A typed name is confirmed with Return in the name field that still has the keyboard: the question
// names the file the export would write, and "No" leaves every file as it was.
TEST_F(QtFilePanelsTest, ATypedNameConfirmedWithReturnIsAskedAboutAsTheFileItWouldWrite)
{
    auto& s = started();
    s.savePreset("A");
    struct Case {
        const char* typed;
        std::vector<const char*> present;
        const char* asked;
    };
    const Case cases[] = {
        { "plain", { "plain.json" }, "plain.json" },
        { "notes", { "notes", "notes.json" }, "notes.json" },
        { "Mine.JSON", { "Mine.JSON" }, "Mine.JSON" },
        { "scenes.txt", { "scenes.txt", "scenes.txt.json" }, "scenes.txt.json" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A folder of its own, holding only the case's files.
        const auto folder = home / ("case " + std::to_string(&c - cases));
        std::filesystem::create_directory(folder);
        for (const char* name : c.present)
            ASSERT_TRUE(FileContents::write(folder / name, std::string("earlier ") + name));
        s.setPresetMessage(std::nullopt);

        QString asked;
        exportAnswering(s, [&](QFileDialog* dialog) {
            dialog->setDirectory(QString::fromStdString(folder.string()));
            type(dialog, c.typed);
            answerQuestion(QMessageBox::No, &asked);
            pressReturn();
            EXPECT_TRUE(dialog->isVisible()) << "the dialog waits for another name";
            if (dialog->isVisible())
                dialog->reject();
        });
        EXPECT_TRUE(asked.startsWith(c.asked)) << asked.toStdString();
        EXPECT_EQ(namesIn(folder), std::set<std::string>(c.present.begin(), c.present.end()));
        for (const char* name : c.present)
            EXPECT_EQ(bytesOf(folder / name), std::string("earlier ") + name) << name;
        EXPECT_EQ(textOf(s.presetMessage()), std::nullopt);
    }

    // A typed folder is opened, and a name typed there is written there.
    std::filesystem::create_directory(home / "Exports");
    exportAnswering(s, [&](QFileDialog* dialog) {
        type(dialog, "Exports");
        pressReturn();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), (home / "Exports").string());
        EXPECT_EQ(nameField(dialog)->text(), QString()) << "the folder's name would lead the next one";
        type(dialog, "inner");
        pressReturn();
    });
    EXPECT_EQ(bytesOf(home / "Exports" / "inner.json"), bytesOf(appSupport() / "scenes.json"));
    EXPECT_EQ(textOf(s.presetMessage()), "已导出到 inner.json");
}

// Every way of confirming the dialog asks about plain.json, and "Yes" replaces it.
TEST_F(QtFilePanelsTest, EveryWayOfConfirmingAsksAboutTheFileAndYesReplacesIt)
{
    auto& s = started();
    s.savePreset("A");
    const auto plain = home / "plain.json";
    struct Way {
        const char* how;
        const char* typed; // before confirming, if any
        std::function<void(QFileDialog*)> confirm;
    };
    const Way ways[] = {
        { "Return in the name field", "plain", [](QFileDialog*) { pressReturn(); } },
        { "the save button", "plain", [](QFileDialog* dialog) { clickSave(dialog); } },
        { "a double-click on its entry", nullptr, [&](QFileDialog* dialog) { doubleClick(dialog, plain); } },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_TRUE(FileContents::write(plain, "an earlier export"));
        s.setPresetMessage(std::nullopt);
        QString asked;
        exportAnswering(s, [&](QFileDialog* dialog) {
            if (way.typed)
                type(dialog, way.typed);
            answerQuestion(QMessageBox::Yes, &asked);
            way.confirm(dialog);
        });
        EXPECT_TRUE(asked.startsWith("plain.json")) << asked.toStdString();
        EXPECT_EQ(bytesOf(plain), bytesOf(appSupport() / "scenes.json"));
        EXPECT_EQ(textOf(s.presetMessage()), "已导出到 plain.json");
    }
}
