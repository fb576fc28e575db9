// The canvas header against the real store: renaming with real typing and clicks, the enable
// switch, recording from the record button with its popover, and the running time.
#include "UI/DeviceCanvasFixture.h"
#include "UI/DrawnMessage.h"
#include "UI/DrawnText.h"

#include "Audio/WavWriter.h"
#include "Model/EditedText.h"
#include "UI/Canvas/CanvasHeader.h"
#include "UI/Canvas/RecordingPopover.h"
#include "UI/Controls/ControlButton.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Controls/ToggleSwitch.h"
#include "UI/Style/Fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace fs = std::filesystem;

class CanvasHeaderTest : public DeviceCanvasFixture {
protected:
    CanvasHeader& header() { return *canvas->header(); }

    void beginRename()
    {
        QTest::mouseClick(header().renameButton(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(header().renaming());
        ASSERT_TRUE(header().nameField()->isVisible());
        ASSERT_TRUE(header().nameFocused());
    }

    // A click on the canvas below the header, where no control is.
    void clickElsewhere()
    {
        QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(600, header().height() + 200));
        settle();
    }

    void clickRecord()
    {
        QTest::mouseClick(header().recordButton(), Qt::LeftButton);
        settle();
    }

    QString shownTime() const { return canvas->header()->recordButton()->text(); }

    // A press on the record button that is refused: the popover says why and nothing records; a
    // click outside closes it and clears the message.
    void pressRefused(const QString& message)
    {
        clickRecord();
        RecordingPopover* popover = header().recordingPopover();
        ASSERT_TRUE(popover);
        EXPECT_TRUE(popover->isVisible());
        EXPECT_EQ(popover->message(), message);
        EXPECT_FALSE(store->recording());
        EXPECT_EQ(header().recordButton()->symbol(), "record.circle");
        EXPECT_EQ(shownTime(), "");
        clickOutside(popover);
        EXPECT_FALSE(header().recordingPopover());
        EXPECT_FALSE(store->recordingMessage());
    }
};

TEST_F(CanvasHeaderTest, RenameButtonShowsTheFocusedFieldAndReturnWithTheSameTextRenamesNothing)
{
    showCanvas();
    EXPECT_EQ(header().nameLabel()->text(), "Tavrine");
    EXPECT_FALSE(header().nameField()->isVisible());
    EXPECT_EQ(header().renameButton()->toolTip(), "重命名设备");
    saveCanvasPart(header(), "header-idle");

    beginRename();
    EXPECT_EQ(header().nameField()->text(), "Tavrine");
    EXPECT_EQ(header().nameField()->placeholderText(), "设备名称");
    EXPECT_FALSE(header().nameLabel()->isVisible());
    saveCanvasPart(header(), "header-renaming");

    QSignalSpy published(store.get(), &RouterStore::configsChanged);
    QTest::keyClick(header().nameField(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(header().renaming());
    EXPECT_TRUE(header().nameLabel()->isVisible());
    EXPECT_EQ(header().nameLabel()->text(), "Tavrine");
    EXPECT_EQ(published.count(), 0); // the store was not asked

    // A typed name is taken by Return, and the field gives way to the new name.
    beginRename();
    QTest::keyClicks(header().nameField(), " Studio");
    QTest::keyClick(header().nameField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(device().name, "Tavrine Studio");
    EXPECT_EQ(header().nameLabel()->text(), "Tavrine Studio");
    EXPECT_EQ(savedJson()[0]["name"], "Tavrine Studio");
}

TEST_F(CanvasHeaderTest, LeavingTheFieldCommitsOnlyATextTheStoreAccepts)
{
    struct Case {
        const char* name;
        std::function<void(QLineEdit*)> edit;
        std::string expected;
    };
    const Case cases[] = {
        { "cleared field", [](QLineEdit* f) { f->selectAll(); QTest::keyClick(f, Qt::Key_Backspace); }, "Tavrine" },
        { "only blanks", [](QLineEdit* f) { f->selectAll(); QTest::keyClicks(f, "   "); }, "Tavrine" },
        { "a new name", [](QLineEdit* f) { f->selectAll(); QTest::keyClicks(f, "Desk"); }, "Desk" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showCanvas();
        beginRename();
        c.edit(header().nameField());
        clickElsewhere();
        EXPECT_FALSE(header().renaming());
        EXPECT_FALSE(header().nameField()->isVisible());
        EXPECT_EQ(device().name, c.expected);
        EXPECT_EQ(header().nameLabel()->text().toStdString(), c.expected);
    }
}

TEST_F(CanvasHeaderTest, EscapeGivesUpTheEditAndALaterClickSavesNothing)
{
    showCanvas();
    beginRename();
    QSignalSpy published(store.get(), &RouterStore::configsChanged);
    header().nameField()->selectAll();
    QTest::keyClicks(header().nameField(), "Typed");
    QTest::keyClick(header().nameField(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(header().renaming());
    EXPECT_FALSE(header().nameField()->isVisible());
    EXPECT_TRUE(header().nameLabel()->isVisible());
    EXPECT_EQ(header().nameLabel()->text(), "Tavrine");

    clickElsewhere();
    EXPECT_EQ(device().name, "Tavrine");
    EXPECT_EQ(published.count(), 0);
    // The next edit starts from the name, not from what was given up.
    beginRename();
    EXPECT_EQ(header().nameField()->text(), "Tavrine");
}

TEST_F(CanvasHeaderTest, PastedLineBreaksAndControlsMeetOnlyTheStoresTrimming)
{
    const QString pasted[] = { "  Studio B\n", "\n\t \n", "Mix\tDesk\r\n", "Stage\u0007Left " };
    for (const auto& text : pasted) {
        SCOPED_TRACE(text.toStdString());
        showCanvas();
        beginRename();
        QApplication::clipboard()->setText(text);
        header().nameField()->selectAll();
        QTest::keyClick(header().nameField(), Qt::Key_V, Qt::ControlModifier);
        const std::string draft = header().nameDraft().toStdString();
        EXPECT_FALSE(draft.empty());
        QTest::keyClick(header().nameField(), Qt::Key_Return);
        settle();
        const std::string trimmed = EditedText::trimmed(draft);
        EXPECT_EQ(device().name, trimmed.empty() ? "Tavrine" : trimmed);
        // Whatever the name holds, the header shows it on one line.
        EXPECT_FALSE(header().nameLabel()->shownText().contains(QLatin1Char('\n')));
    }
}

TEST_F(CanvasHeaderTest, ANameChangedElsewhereWaitsWhileTheFieldHasFocus)
{
    showCanvas();
    beginRename();
    QTest::keyClicks(header().nameField(), " Mine");
    store->rename(deviceID(), "From elsewhere");
    settle();
    EXPECT_EQ(header().nameDraft(), "Tavrine Mine");
    EXPECT_EQ(header().nameLabel()->text(), "From elsewhere");

    QTest::keyClick(header().nameField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(device().name, "Tavrine Mine");

    // Without focus the next name reaches the rename text at once.
    store->rename(deviceID(), "Later");
    settle();
    EXPECT_EQ(header().nameDraft(), "Later");
    EXPECT_EQ(header().nameLabel()->text(), "Later");
}

TEST_F(CanvasHeaderTest, EnableSwitchAsksTheStoreOncePerClickAndFollowsIt)
{
    showCanvas();
    ToggleSwitch* toggle = header().enableSwitch();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggle->toolTip(), "启用 / 停用设备");
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    EXPECT_FALSE(device().enabled);
    EXPECT_FALSE(toggle->isOn());
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    EXPECT_TRUE(device().enabled);
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(CanvasHeaderTest, RecordingFromTheHeaderShowsItsProgressAndItsFile)
{
    showCanvas();
    ASSERT_TRUE(store->usesMixer(deviceID()));
    SymbolButton* record = header().recordButton();
    EXPECT_EQ(record->symbol(), "record.circle");
    EXPECT_EQ(record->toolTip(), "录制虚拟设备输出为 WAV");
    EXPECT_EQ(shownTime(), "");

    clickRecord();
    const std::string file = "Tavrine 20260301T090507.wav";
    RecordingPopover* popover = header().recordingPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->message().toStdString(), "录音中 → " + file);
    EXPECT_EQ(record->symbol(), "stop.circle.fill");
    EXPECT_EQ(record->toolTip(), "停止录音");
    EXPECT_EQ(shownTime(), "00:00");

    // The stepped machine stands still, so no meter is published: the time keeps moving anyway.
    advance(3);
    EXPECT_EQ(shownTime(), "00:03");
    QSignalSpy meters(store.get(), &RouterStore::levelsChanged);
    advance(62);
    EXPECT_EQ(shownTime(), "01:05");
    EXPECT_EQ(meters.count(), 0);
    saveShot(*canvas, "header-recording");
    saveShot(*popover, "recording-popover-started");

    machine->stepSeconds(0.5);
    clickRecord();
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->message().toStdString(), "已保存 " + file);
    EXPECT_TRUE(fs::exists(home / "Music" / "Tavrine" / file));
    EXPECT_GT(fs::file_size(home / "Music" / "Tavrine" / file), 44u);
    EXPECT_EQ(record->symbol(), "record.circle");
    EXPECT_EQ(shownTime(), "");
    saveShot(*popover, "recording-popover-saved");

    QTest::mouseClick(popover->revealButton(), Qt::LeftButton);
    QTest::mouseClick(popover->folderButton(), Qt::LeftButton);
    ASSERT_EQ(desktop->revealedFiles().size(), 2u);
    EXPECT_EQ(desktop->revealedFiles()[0], home / "Music" / "Tavrine" / file);

    clickOutside(popover);
    EXPECT_FALSE(header().recordingPopover());
    EXPECT_FALSE(store->recordingMessage());
}

// A recording message that names a long file or folder keeps what happened whole, the duration
// too: the name is shortened in its middle, and the popover stays on the screen.
TEST_F(CanvasHeaderTest, ARecordingMessageShortensALongFileNameRatherThanWhatHappened)
{
    showCanvas();
    const QString file = QStringLiteral("开头") + QString(240, u'录') + QStringLiteral("结尾.wav");
    const QString folder = "/home/" + QString(300, u'x') + "/Music/Tavrine";
    struct Case {
        QString before;
        QString name;
        QString after;
    };
    const Case cases[] = {
        { "录音被截断：磁盘已满，", file, " 只有 00:05" },
        { "录音失败：没能创建录音文件夹 ", folder, "（路径中有一项不是文件夹）" },
        // A folder's name may hold the marks a message sets names in.
        { "录音失败：没能创建录音文件夹 ", "/home/「晚间」" + QString(300, u'x') + "/Music/Tavrine",
            "（路径中有一项不是文件夹）" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.left(12).toStdString());
        store->setRecordingMessage(
            Message(c.before.toStdString()).addName(c.name.toStdString()).add(c.after.toStdString()));
        settle();
        RecordingPopover* popover = header().recordingPopover();
        ASSERT_TRUE(popover && popover->isVisible());
        EXPECT_LE(popover->frameGeometry().width(), popover->screen()->availableGeometry().width());
        QStringList lines = DrawnText::linesOf(*popover);
        // The buttons' line comes last.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeLast(), "在 Finder 中显示打开录音文件夹");
        const QFontMetrics metrics(Fonts::system(10));
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), popover->width()) << line.toStdString();
        expectWholeButTheName(lines, c.before + c.name + c.after, c.name);
        saveShot(*popover, "recording-popover-long-" + c.name.right(4));
    }
}

// A message as wide as the popover makes it is drawn as it was fitted, whatever its glyphs: the
// width is the one the text is drawn with, so nothing of it is shortened or wrapped.
TEST_F(CanvasHeaderTest, AMessageThatFitsIsDrawnWhole)
{
    showCanvas();
    const char* files[] = {
        "Tavrine 2025-05-01 10.20.30-10.wav",
        "Tavrine 20260301T090507.wav",
        "Tavrine 20260301T090507-4.wav",
        "Tavrine Avvy fff.wav",
    };
    for (const char* file : files) {
        for (const char* before : { "录音中 → ", "已保存 " }) {
            const Message message = Message(before).addName(file);
            SCOPED_TRACE(message.text);
            store->setRecordingMessage(message);
            settle();
            RecordingPopover* popover = header().recordingPopover();
            ASSERT_TRUE(popover && popover->isVisible());
            QStringList lines = DrawnText::linesOf(*popover);
            ASSERT_FALSE(lines.isEmpty());
            lines.removeLast(); // the buttons
            EXPECT_EQ(lines, QStringList { QString::fromStdString(message.text) });
        }
    }
}

TEST_F(CanvasHeaderTest, OnePressOnTheRecordButtonStopsTheRecordingWhileItsPopoverIsOpen)
{
    // Some window systems hand the press that closes a popup on to what lies beneath it, others
    // (X11) keep it: a popover that asks for no replay behaves here as X11 does.
    for (const bool platformReplays : { true, false }) {
        SCOPED_TRACE(platformReplays ? "press handed on" : "press kept by the popup");
        showCanvas();
        SymbolButton* record = header().recordButton();
        clickRecord();
        ASSERT_TRUE(store->recording());
        RecordingPopover* popover = header().recordingPopover();
        ASSERT_TRUE(popover && popover->isVisible());
        expectHangsBelow(popover, record);
        if (!platformReplays)
            popover->setAttribute(Qt::WA_NoMouseReplay);
        machine->stepSeconds(0.5);

        clickThroughWindow(record);
        EXPECT_FALSE(store->recording());
        EXPECT_FALSE(record->isDown());
        EXPECT_EQ(record->symbol(), "record.circle");
        // The stop's own message opens the popover again.
        ASSERT_TRUE(header().recordingPopover());
        EXPECT_TRUE(header().recordingPopover()->isVisible());
        EXPECT_TRUE(header().recordingPopover()->message().startsWith("已保存 "));
        clickOutside(header().recordingPopover());
        EXPECT_FALSE(store->recording());
    }
}

TEST_F(CanvasHeaderTest, ATapModeDeviceRefusesAndEveryPressOpensThePopoverAgain)
{
    showCanvas("no-loopback");
    ASSERT_FALSE(store->usesMixer(deviceID()));
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        pressRefused("需要混音模式才能录音");
    }

    // A canvas that goes away leaves the message to the next one, which shows it.
    clickRecord();
    showCanvasOf(deviceID());
    settle();
    ASSERT_TRUE(header().recordingPopover());
    EXPECT_TRUE(header().recordingPopover()->isVisible());
    EXPECT_EQ(header().recordingPopover()->message(), "需要混音模式才能录音");
}

// A device switched off with the header's switch records nothing: the press says why and leaves no
// file. Switched off while it records, the recording ends with its file saved.
TEST_F(CanvasHeaderTest, ASwitchedOffDeviceRefusesToRecordAndSwitchingOffEndsARecording)
{
    showCanvas();
    const fs::path folder = home / "Music" / "Tavrine";
    const auto files = [&] {
        std::error_code missing;
        return std::distance(fs::directory_iterator(folder, missing), fs::directory_iterator());
    };
    QTest::mouseClick(header().enableSwitch(), Qt::LeftButton);
    settle();
    ASSERT_FALSE(device().enabled);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        pressRefused("设备已关闭，打开后才能录音");
        EXPECT_EQ(files(), 0);
    }

    QTest::mouseClick(header().enableSwitch(), Qt::LeftButton);
    settle();
    clickRecord();
    ASSERT_TRUE(store->recording());
    ASSERT_TRUE(header().recordingPopover());
    clickOutside(header().recordingPopover());
    machine->stepSeconds(0.5);
    QTest::mouseClick(header().enableSwitch(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(store->recording());
    EXPECT_EQ(header().recordButton()->symbol(), "record.circle");
    const std::string file = "Tavrine 20260301T090507.wav";
    ASSERT_TRUE(header().recordingPopover());
    EXPECT_TRUE(header().recordingPopover()->isVisible());
    EXPECT_EQ(header().recordingPopover()->message().toStdString(), "已保存 " + file);
    EXPECT_EQ(files(), 1);
    EXPECT_GT(fs::file_size(folder / file), WavWriter::headerSize + 20000 * 4);
}

TEST_F(CanvasHeaderTest, AMessageForAHiddenOrMinimisedWindowWaitsUntilItIsShown)
{
    showCanvas("no-loopback");
    for (const bool minimised : { false, true }) {
        SCOPED_TRACE(minimised);
        if (minimised)
            canvas->showMinimized();
        else
            canvas->hide();
        settle();
        store->setRecordingMessage(Message("已保存 ").addName("test.wav"));
        settle();
        EXPECT_FALSE(header().recordingPopover());

        canvas->showNormal();
        settle();
        RecordingPopover* popover = header().recordingPopover();
        ASSERT_TRUE(popover);
        EXPECT_TRUE(popover->isVisible());
        EXPECT_EQ(popover->message(), "已保存 test.wav");
        clickOutside(popover);
    }
}

TEST_F(CanvasHeaderTest, ElapsedTimeIsMinutesAndSecondsWithoutHours)
{
    struct Case {
        double seconds;
        const char* shown;
    };
    const Date start { ReferenceClock::duration(800'000'000) };
    for (const Case c : { Case { 0, "00:00" }, { 3, "00:03" }, { 64.9, "01:04" }, { 65, "01:05" },
             { 75 * 60 + 3, "75:03" }, { 100 * 60 + 1, "100:01" }, { -5, "00:00" } })
        EXPECT_EQ(CanvasHeader::elapsed(start, start + ReferenceClock::duration(c.seconds)), c.shown) << c.seconds;
}
