// The strip about state files that another program wrote while the program ran: the copy that was
// kept before a change went in, or the change held back while no copy can be kept.
#include "UI/Canvas/CanvasBannerFixture.h"

#include "Model/ModelJson.h"
#include "support/FileSizeLimit.h"

#include <filesystem>

namespace fs = std::filesystem;

class OutsideWritesBannerTest : public CanvasBannerFixture {
protected:
    std::vector<fs::path> copiesOf(const std::string& name) const
    {
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(appSupport()))
            if (entry.path().filename().string().starts_with(name + ".unreadable-"))
                copies.push_back(entry.path());
        return copies;
    }

    QString keptSentence(const std::string& name)
    {
        const auto copies = copiesOf(name);
        EXPECT_EQ(copies.size(), 1u) << name;
        return QString::fromStdString(name + " 里有程序外写入的内容，已另存为 "
            + (copies.empty() ? std::string() : copies[0].filename().string()) + "；随后写入了这次的修改。");
    }
};

// Scenes that another program wrote are kept in a copy when a scene is saved, once they stayed as
// they were for a look (their writer may not have finished; the strip says the change waits), and
// the strip names the copy, which "显示文件" shows. Devices it wrote that cannot be copied (a full
// disk; here a file-size limit) hold the change back, and the strip says why, until the copy is kept.
TEST_F(OutsideWritesBannerTest, WhatAnotherProgramWroteIsToldWithItsCopyOrWhyTheChangeWaits)
{
    const QString keptTitle = CanvasBanner::keptTitle;
    startOn([] {});
    ASSERT_TRUE(shownStrips().isEmpty());
    Preset a, b;
    a.name = "TheirA";
    b.name = "TheirB";
    ASSERT_TRUE(FileContents::write(appSupport() / "scenes.json", *ModelJson::encodePresets({ a, b })));
    store->savePreset("local");
    settle();
    EXPECT_EQ(shownStrips(), QStringList({ CanvasBanner::waitingTitle }));
    EXPECT_EQ(banner().unsavedStrip()->detail(),
        "scenes.json 里有程序外写入的内容，可能还在写入；等它写完并另存一份之后，再写入这次的修改。");
    saveCanvasPart(banner(), "banner-outside-write-waiting");
    advance(RouterStore::writeRetryInterval.count());
    settle();
    EXPECT_EQ(shownStrips(), QStringList({ keptTitle }));
    EXPECT_EQ(banner().unsavedStrip()->detail(), keptSentence("scenes.json"));
    saveCanvasPart(banner(), "banner-kept-outside-write");
    const auto copies = copiesOf("scenes.json");
    ASSERT_EQ(copies.size(), 1u);
    press(banner().unsavedStrip(), "显示文件");
    EXPECT_EQ(desktop->revealedFiles().back(), copies[0]);

    auto theirs = routed("TheirDevice", {});
    ASSERT_TRUE(FileContents::write(appSupport() / "config.json", *ModelJson::encodeConfigs({ theirs })));
    const auto theirBytes = FileContents::read(appSupport() / "config.json").bytes;
    {
        FileSizeLimit full(16);
        store->addDevice();
        advance(RouterStore::writeRetryInterval.count());
        settle();
    }
    const QString notKept = "config.json 里有程序外写入的内容，没能另存一份（文件超过了大小上限）；"
                            "为免覆盖，能另存之前，修改都不会保存。";
    EXPECT_EQ(shownStrips(), QStringList({ unsavedTitle }));
    EXPECT_EQ(banner().unsavedStrip()->detail(), keptSentence("scenes.json") + "\n" + notKept);
    EXPECT_EQ(FileContents::read(appSupport() / "config.json").bytes, theirBytes);
    saveCanvasPart(banner(), "banner-outside-write-not-kept");

    advance(RouterStore::writeRetryInterval.count());
    settle();
    EXPECT_EQ(shownStrips(), QStringList({ keptTitle }));
    EXPECT_EQ(
        banner().unsavedStrip()->detail(), keptSentence("config.json") + "\n" + keptSentence("scenes.json"));

    press(banner().unsavedStrip(), "知道了");
    EXPECT_TRUE(shownStrips().isEmpty());
    store->addDevice();
    settle();
    EXPECT_TRUE(shownStrips().isEmpty()) << "what the program wrote is not told again";
}
