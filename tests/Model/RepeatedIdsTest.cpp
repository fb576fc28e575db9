// A device whose pairs or monitors repeat one id, or scenes that repeat one, as a hand-edited file
// or scene may hold them: the store gives each repeat a fresh id wherever it takes devices or scenes
// in (config.json, scenes.json, an imported scene list, an applied scene), and the file it writes
// back holds the fresh ids.
#include "ScenesFixture.h"

#include "Model/SourceKey.h"

#include <set>

namespace {

// "P" with `copies` pairs under one id and as many monitors under another.
VirtualDeviceConfig repeating(size_t copies)
{
    VirtualDeviceConfig c;
    c.name = "P";
    c.sources = { SourceKey::systemGlobal };
    c.pairs.assign(copies, ChannelPair::fromSourceKeys({ SourceKey::systemGlobal }));
    const Uuid monitorID = Uuid::random();
    for (size_t i = 0; i < copies; ++i) {
        MonitorConfig m;
        m.id = monitorID;
        m.deviceUID = "Output" + std::to_string(i);
        m.leftSource = int64_t(2 * i);
        m.rightSource = int64_t(2 * i + 1);
        c.monitors.push_back(m);
    }
    return c;
}

// A second device reusing P's first pair and monitor ids: ids need only be distinct within a device.
VirtualDeviceConfig sharingWith(const VirtualDeviceConfig& p)
{
    VirtualDeviceConfig c;
    c.name = "Q";
    c.sources = { SourceKey::systemGlobal };
    c.pairs.front().id = p.pairs.front().id;
    c.monitors = { p.monitors.front() };
    return c;
}

// Ids of the items, each once.
template <typename Item> std::set<Uuid> idsOf(const std::vector<Item>& items)
{
    std::set<Uuid> ids;
    for (const auto& item : items)
        ids.insert(item.id);
    return ids;
}

// `taken` is `given` with only the repeats renumbered: the first of each id keeps it, every later
// one has an id of its own, and nothing else differs.
void expectRenumbered(
    const std::vector<VirtualDeviceConfig>& given, const std::vector<VirtualDeviceConfig>& taken)
{
    ASSERT_EQ(taken.size(), given.size());
    for (size_t d = 0; d < given.size(); ++d) {
        SCOPED_TRACE(given[d].name);
        const auto& got = taken[d];
        ASSERT_EQ(got.pairs.size(), given[d].pairs.size());
        ASSERT_EQ(got.monitors.size(), given[d].monitors.size());
        EXPECT_EQ(idsOf(got.pairs).size(), got.pairs.size()) << "pair ids repeat";
        EXPECT_EQ(idsOf(got.monitors).size(), got.monitors.size()) << "monitor ids repeat";
        EXPECT_EQ(got.pairs.front().id, given[d].pairs.front().id);
        EXPECT_EQ(got.monitors.front().id, given[d].monitors.front().id);
        auto expected = given[d];
        for (size_t i = 0; i < got.pairs.size(); ++i)
            expected.pairs[i].id = got.pairs[i].id;
        for (size_t i = 0; i < got.monitors.size(); ++i)
            expected.monitors[i].id = got.monitors[i].id;
        EXPECT_EQ(got, expected);
    }
}

Preset scene(std::vector<VirtualDeviceConfig> devices)
{
    Preset p;
    p.name = "Repeats";
    p.devices = std::move(devices);
    p.createdAt = Date { ReferenceClock::duration { 700000000.5 } };
    return p;
}

}

class RepeatedIdsTest : public ScenesFixture {
protected:
    // A store that finds these files at its start and applies nothing by itself.
    RouterStore& storeWith(const std::vector<VirtualDeviceConfig>& configs, const std::vector<Preset>& scenes)
    {
        store.reset();
        forgetFiles();
        std::filesystem::create_directories(appSupport());
        if (!configs.empty())
            EXPECT_TRUE(ModelFiles::saveConfigs(configPath(), configs));
        if (!scenes.empty())
            EXPECT_TRUE(ModelFiles::savePresets(scenesPath(), scenes));
        return fakeStore();
    }

    // Imports one scene of these devices from a file the open panel gives.
    void importScene(RouterStore& s, const std::vector<VirtualDeviceConfig>& devices)
    {
        const auto file = outside.path() / "in.json";
        ASSERT_TRUE(FileContents::write(file, *ModelJson::encodePresets({ scene(devices) })));
        panels->answerOpen(file);
        s.importPresets();
    }
};

TEST_F(RepeatedIdsTest, RepeatedPairAndMonitorIdsGetFreshOnesWhereverDevicesComeIn)
{
    enum class From { file, import, apply };
    for (const From from : { From::file, From::import, From::apply }) {
        for (const size_t copies : { 2u, 3u, 8u }) {
            const auto p = repeating(copies);
            const std::vector<VirtualDeviceConfig> given { p, sharingWith(p) };
            SCOPED_TRACE(std::to_string(copies) + " repeats from "
                + (from == From::file          ? "config.json"
                        : from == From::import ? "an import"
                                               : "an apply"));

            switch (from) {
            case From::file: {
                auto& s = storeWith(given, {});
                expectRenumbered(given, s.configs());
                EXPECT_EQ(ModelFiles::loadConfigs(configPath()).items, s.configs());
                break;
            }
            case From::import: {
                auto& s = storeWith({}, {});
                importScene(s, given);
                ASSERT_EQ(s.presets().size(), 1u);
                expectRenumbered(given, s.presets()[0].devices);
                EXPECT_EQ(ModelFiles::loadPresets(scenesPath()).items, s.presets());
                break;
            }
            case From::apply: {
                // A scene stored before the store renumbered anything is read as it is.
                const auto stored = scene(given);
                auto& s = storeWith({}, { stored });
                ASSERT_EQ(s.presets(), std::vector { stored });
                s.applyPreset(s.presets()[0]);
                expectRenumbered(given, s.configs());
                EXPECT_EQ(ModelFiles::loadConfigs(configPath()).items, s.configs());
                EXPECT_EQ(s.presets(), std::vector { stored });
                break;
            }
            }
        }
    }
}

TEST_F(RepeatedIdsTest, DevicesOfOneSceneThatRepeatAnIdGetFreshOnesWhenImportedAndApplied)
{
    auto p = repeating(1);
    auto q = sharingWith(p);
    q.id = p.id;
    const std::vector<VirtualDeviceConfig> given { p, q };
    const auto expectDistinct = [&](const std::vector<VirtualDeviceConfig>& taken) {
        ASSERT_EQ(taken.size(), 2u);
        EXPECT_EQ(taken[0].id, p.id);
        EXPECT_NE(taken[1].id, p.id);
        auto expected = q;
        expected.id = taken[1].id;
        EXPECT_EQ(taken[1], expected);
    };

    auto& imported = storeWith({}, {});
    importScene(imported, given);
    ASSERT_EQ(imported.presets().size(), 1u);
    expectDistinct(imported.presets()[0].devices);

    auto& applied = storeWith({}, { scene(given) });
    applied.applyPreset(applied.presets()[0]);
    expectDistinct(applied.configs());
    EXPECT_EQ(ModelFiles::loadConfigs(configPath()).items, applied.configs());
}

// Scenes are deleted by id: scenes that share one in scenes.json get ids of their own when the file
// is read, the file is written back with them, and a delete takes one scene only.
TEST_F(RepeatedIdsTest, ScenesThatRepeatAnIdGetFreshOnesWhenReadAndTheFileIsWrittenBack)
{
    for (const size_t copies : { 2u, 3u }) {
        SCOPED_TRACE(std::to_string(copies) + " scenes under one id");
        std::vector<Preset> given;
        for (size_t i = 0; i < copies; ++i) {
            auto p = scene({ repeating(2) });
            p.name = "Scene " + std::to_string(i);
            if (i > 0)
                p.id = given.front().id;
            given.push_back(p);
        }
        given.push_back(scene({}));
        given.back().name = "Other";

        auto& s = storeWith({}, given);
        const auto& read = s.presets();
        ASSERT_EQ(read.size(), given.size());
        EXPECT_EQ(idsOf(read).size(), read.size()) << "scene ids repeat";
        for (size_t i = 0; i < given.size(); ++i) {
            auto expected = given[i];
            expected.id = read[i].id; // the scene's devices stay as they are until it is applied
            EXPECT_EQ(read[i], expected);
        }
        EXPECT_EQ(read.front().id, given.front().id);
        EXPECT_EQ(read.back().id, given.back().id);
        EXPECT_EQ(ModelFiles::loadPresets(scenesPath()).items, read);
        EXPECT_NE(logText().find("scene \"Scene 1\" repeats the id " + given.front().id.string() + ", now "
                      + read[1].id.string()),
            std::string::npos);

        s.deletePreset(given.front().id);
        ASSERT_EQ(s.presets().size(), copies);
        EXPECT_EQ(s.presets().front().name, "Scene 1");
        s.deletePreset(s.presets().front().id);
        EXPECT_EQ(s.presets().size(), copies - 1);
        EXPECT_EQ(ModelFiles::loadPresets(scenesPath()).items, s.presets());
    }

    // Without repeats the file is read and left as it is.
    const std::string spaced = " " + *ModelJson::encodePresets({ scene({}) }) + " ";
    store.reset();
    forgetFiles();
    ASSERT_TRUE(FileContents::write(scenesPath(), spaced));
    fakeStore();
    EXPECT_EQ(FileContents::read(scenesPath()).bytes, spaced);
}
