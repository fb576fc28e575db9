// A store on the simulated machine whose scenes the tests save, switch, delete, export and import
// through scripted file panels, with "scenes.json" read back after each, and the scenes and
// devices they use.
#pragma once

#include "ScenesFixture.h"

#include "Model/SourceKey.h"

#include <string>
#include <vector>

class RouterStoreScenesTest : public ScenesFixture {
protected:
    static std::vector<std::string> namesOf(const std::vector<Preset>& presets)
    {
        std::vector<std::string> names;
        for (const auto& p : presets)
            names.push_back(p.name);
        return names;
    }

    static Preset scene(const std::string& name, std::vector<VirtualDeviceConfig> devices = {})
    {
        Preset p;
        p.name = name;
        p.devices = std::move(devices);
        p.createdAt = Date { ReferenceClock::duration { 700000000.25 } };
        return p;
    }

    // Listing its linked source, as a device read from a file does.
    static VirtualDeviceConfig device(const std::string& name, bool enabled = true)
    {
        VirtualDeviceConfig c;
        c.name = name;
        c.enabled = enabled;
        c.sources = { SourceKey::systemGlobal };
        return c;
    }

    static std::string encoded(const std::vector<Preset>& presets)
    {
        return *ModelJson::encodePresets(presets);
    }

    // A started store whose "scenes.json" holds these scenes before it starts.
    RouterStore& startedWith(const std::vector<Preset>& presets)
    {
        store.reset();
        forgetFiles();
        std::filesystem::create_directories(appSupport());
        EXPECT_TRUE(ModelFiles::savePresets(scenesPath(), presets));
        calls = std::make_shared<EngineCalls>();
        auto& s = makeStore(observedEngines(calls));
        s.start();
        return s;
    }

    FileContents scenesFile() const { return FileContents::read(scenesPath()); }

    // "scenes.json" holds exactly the store's scenes, compact.
    void expectScenesSaved() const
    {
        const auto file = scenesFile();
        ASSERT_EQ(file.status, FileContents::Status::ok);
        EXPECT_EQ(file.bytes, encoded(store->presets()));
        EXPECT_EQ(file.bytes.find('\n'), std::string::npos);
    }
};
