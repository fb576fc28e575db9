// Qt's own dialogs and buttons in the interface's language, from the catalogue the setup installs,
// also in the application as it is started, and a program that runs on in English without it.
#include "UI/UiFixture.h"

#include "App/QtTranslations.h"
#include "App/TavrineApp.h"
#include "support/TempFolder.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

class QtTranslationsTest : public UiFixture {
protected:
    void TearDown() override
    {
        // The other tests of this program see Qt as it was.
        if (installed) {
            QCoreApplication::removeTranslator(installed);
            delete installed;
        }
        UiFixture::TearDown();
    }

    QTranslator* installed = nullptr;
};

TEST_F(QtTranslationsTest, StandardButtonsAndTheFileDialogsSpeakChinese)
{
    installed = QtTranslations::install();
    ASSERT_NE(installed, nullptr) << "scripts/setup installs Qt's catalogues";

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "取消");

    // The export panel: Qt's own dialog, as the program shows it.
    QFileDialog save(nullptr, {}, QDir::homePath(), QStringLiteral("JSON (*.json)"));
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.show();
    settle();
    const auto* lookIn = save.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), "查找范围：");
    const auto* buttons = save.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    QStringList titles;
    for (QAbstractButton* b : buttons->buttons())
        titles << b->text();
    EXPECT_EQ(titles.join(" | "), "保存(&S) | 取消");
    EXPECT_EQ(save.windowTitle(), "另存为");
    saveShot(save, "file-dialog-export");
}

// Not the loader alone: what the program's start sets up for the application installs it.
TEST_F(QtTranslationsTest, TheApplicationAsStartedSpeaksChinese)
{
    const auto before = qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly);
    const bool quitOnLastWindow = QApplication::quitOnLastWindowClosed();
    TavrineApp::prepare(*qApp);
    for (QTranslator* t : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly))
        if (!before.contains(t))
            installed = t;
    QApplication::setQuitOnLastWindowClosed(quitOnLastWindow);

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "取消");
}

TEST_F(QtTranslationsTest, WithoutTheCatalogueNothingIsInstalledAndQtSpeaksEnglish)
{
    TempFolder empty("translations");
    EXPECT_EQ(QtTranslations::install(QString::fromStdString(empty.path().string())), nullptr);
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Cancel");
}
