// The gain information popover and its driver install section: the buttons the resources allow,
// what each installs on the simulated machine, and the store's outcome under them.
#include "UI/DeviceCanvasFixture.h"

#include "Platform/PrivilegedRunner.h"
#include "Platform/Sim/SimulatedPrivilegedRunner.h"
#include "UI/Canvas/DriverInstallSection.h"
#include "UI/Canvas/GainInfoPopover.h"
#include "UI/Controls/ControlButton.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Style/Theme.h"

#include <QPointer>
#include <QScreen>

// Each test runs against a simulated privileged runner with no delay, so an install that a click
// starts can finish as soon as the main queue drains.
class GainInfoPopoverTest : public DeviceCanvasFixture {
protected:
    void SetUp() override
    {
        DeviceCanvasFixture::SetUp();
        installPrivilegedRunner(std::make_shared<SimulatedPrivilegedRunner>(std::chrono::milliseconds(0)));
    }

    void TearDown() override
    {
        DeviceCanvasFixture::TearDown();
        // The runner is reset only after the base fixture's teardown. The per-case loop below
        // calls TearDown and then SetUp, so each case gets a new runner.
        installPrivilegedRunner(nullptr);
    }

    // settle() lets the popover appear before its visibility is checked. The result may be null,
    // so callers assert on it before they use it.
    GainInfoPopover* openGainInfo()
    {
        canvas->showGainInfo();
        settle();
        GainInfoPopover* popover = canvas->gainInfo();
        EXPECT_TRUE(popover && popover->isVisible());
        return popover;
    }

    // Titles are probed in this fixed order and absent ones are skipped, so the list follows this
    // order rather than the section's own.
    static QStringList shownButtons(DriverInstallSection* section)
    {
        QStringList titles;
        for (const QString title : { "安装 BlackHole 16ch", "安装 BlackHole 0.7.1", "用 Homebrew 安装", "下载页", "复制命令" })
            if (section->button(title))
                titles << title;
        return titles;
    }
};

TEST_F(GainInfoPopoverTest, InstallButtonsFollowTheDriverCopiesInTheResources)
{
    struct Case {
        const char* name;
        std::vector<std::string> copies;
        QStringList buttons;
        ControlButton::Size installSize;
    };
    // Both copies offer only the 16ch install. The 2-channel copy alone offers 0.7.1. With the
    // 16-channel copy alone, or no copy, there is only the Homebrew button.
    const Case cases[] = {
        { "both copies", { "BlackHole2ch.driver", "BlackHole16ch.driver" },
            { "安装 BlackHole 16ch", "下载页", "复制命令" }, ControlButton::Size::regular },
        { "the 2-channel copy", { "BlackHole2ch.driver" }, { "安装 BlackHole 0.7.1", "下载页", "复制命令" },
            ControlButton::Size::regular },
        { "the 16-channel copy only", { "BlackHole16ch.driver" }, { "用 Homebrew 安装", "下载页", "复制命令" },
            ControlButton::Size::small },
        { "no copy", {}, { "用 Homebrew 安装", "下载页", "复制命令" }, ControlButton::Size::small },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case is needed because added driver copies would otherwise pile up
        // from case to case.
        TearDown();
        SetUp();
        for (const auto& copy : c.copies)
            addDriverCopy(copy);
        showCanvas("no-loopback");
        GainInfoPopover* popover = openGainInfo();
        ASSERT_TRUE(popover);
        DriverInstallSection* section = popover->installSection();
        EXPECT_EQ(shownButtons(section), c.buttons);
        // The first expected title is the install button. For example, "no copy" expects the
        // Homebrew button to be 20 pixels tall, and a regular button 24.
        EXPECT_EQ(section->button(c.buttons.front())->sizeHint().height(),
            c.installSize == ControlButton::Size::regular ? 24 : 20);
        EXPECT_FALSE(section->message()->isVisible());
        EXPECT_TRUE(section->footer()->text().startsWith("BlackHole 0.7.1 · GPLv3 · "));
        // The footer must not carry a link.
        EXPECT_FALSE(section->footer()->text().contains("://"));
        if (c.copies.size() == 2)
            saveShot(*popover, "gain-info-popover");
    }
}

TEST_F(GainInfoPopoverTest, TheTwoChannelCopyInstallsAndItsOutcomeShowsUnderTheButtons)
{
    addDriverCopy("BlackHole2ch.driver");
    showCanvas("no-loopback");
    GainInfoPopover* popover = openGainInfo();
    DriverInstallSection* section = popover->installSection();
    // The height is taken before the click so the taller popover can be compared once the message
    // appears.
    const int before = popover->height();
    QTest::mouseClick(section->button("安装 BlackHole 0.7.1"), Qt::LeftButton);
    // The outcome of the simulated install reaches the store only after queued main-thread work
    // runs.
    awaitMainQueue();
    ASSERT_EQ(store->installMessage(), std::optional<std::string>("已安装，正在重新扫描…"));
    EXPECT_TRUE(section->message()->isVisible());
    EXPECT_EQ(section->message()->text(), "已安装，正在重新扫描…");
    EXPECT_EQ(section->message()->palette().color(QPalette::WindowText), Theme::accent());
    // The message made it taller; its last line is still on the screen.
    EXPECT_GT(popover->height(), before);
    EXPECT_TRUE(popover->screen()->availableGeometry().contains(popover->geometry()));
    saveShot(*canvas->gainInfo(), "gain-info-installed");

    // The store looks again 2 s later and finds the driver; the popover stays open.
    advance(2.5);
    settle();
    EXPECT_FALSE(store->needsSinkInstall());
    EXPECT_TRUE(canvas->gainInfo() && canvas->gainInfo()->isVisible());
}

TEST_F(GainInfoPopoverTest, AClickOutsideClosesIt)
{
    showCanvas("no-loopback");
    // Closing deletes the popover.
    QPointer<GainInfoPopover> popover = openGainInfo();
    ASSERT_TRUE(popover);
    clickOutside(popover);
    EXPECT_TRUE(!popover || !popover->isVisible());
}
