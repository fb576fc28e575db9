// What another program, a sync or a disk mounted late puts into a state file while the program
// runs: the two state files with what the program and another program hold there, and a folder of
// the user's that they may be linked into.
#pragma once

#include "StoreFilesFixture.h"

#include "Model/ModelJson.h"
#include "Model/SourceKey.h"
#include "Platform/AtomicFile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

class OutsideWritesFixture : public StoreFilesFixture {
protected:
    // One of the two state files: what the program may have read there at start, another
    // program's two devices or scenes, and the change a user makes to it.
    struct StateFile {
        std::string name;
        std::filesystem::path path; // its name in the support folder
        std::string ours, theirs;
        std::function<void(RouterStore&)> change; // Ctrl+N, or saving the scene "local"
        std::function<std::string(const std::filesystem::path&)> namesIn;
        std::function<std::string(const RouterStore&)> namesHeld; // what the store holds
    };

    std::vector<StateFile> stateFiles() const
    {
        const auto scene = [](const std::string& name) {
            Preset p;
            p.name = name;
            return p;
        };
        return {
            { ModelFiles::configFileName, configPath(), *ModelJson::encodeConfigs({ routed("Ours", {}) }),
                *ModelJson::encodeConfigs({ routed("TheirA", {}), routed("TheirB", {}) }),
                [](RouterStore& s) { s.addDevice(); },
                [this](const std::filesystem::path& file) { return deviceNamesIn(file); },
                [](const RouterStore& s) { return namesOf(s.configs()); } },
            { ModelFiles::scenesFileName, scenesPath(), *ModelJson::encodePresets({ scene("Ours") }),
                *ModelJson::encodePresets({ scene("TheirA"), scene("TheirB") }),
                [](RouterStore& s) { s.savePreset("local"); },
                [this](const std::filesystem::path& file) { return sceneNamesIn(file); },
                [](const RouterStore& s) { return namesOf(s.presets()); } },
        };
    }

    // Another program's bytes at the file, in one step as a sync puts them or in place as an
    // editor saves, private to its group.
    static void writeAsAnotherProgram(
        const std::filesystem::path& file, const std::string& bytes, bool atomically)
    {
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(atomically ? AtomicFile::write(file, bytes) : FileContents::write(file, bytes));
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    }

    // No store, no state files and no linked folder; then, for a linked file, the link to it in
    // Synced (and that folder, when it is to be there at start). Where the file's bytes go.
    std::filesystem::path laidOut(const StateFile& file, bool linked, bool folderThere = true)
    {
        withoutStoreOrFiles();
        std::filesystem::remove_all(synced);
        if (!linked)
            return file.path;
        if (folderThere)
            std::filesystem::create_directories(synced);
        std::filesystem::create_symlink(synced / file.name, file.path);
        return synced / file.name;
    }

    // A folder of the user's that the state files may be linked into.
    std::filesystem::path synced;
    void SetUp() override
    {
        StoreFilesFixture::SetUp();
        synced = home / "Synced";
    }
};
