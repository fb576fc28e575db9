// A store fixture for the state files: where they are, what they hold, and the copies kept of them.
#pragma once

#include "StoreFixture.h"

#include "Model/FileContents.h"
#include "Model/ModelFiles.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class StoreFilesFixture : public StoreFixture {
protected:
    std::filesystem::path configPath() const { return appSupport() / ModelFiles::configFileName; }
    std::filesystem::path scenesPath() const { return appSupport() / ModelFiles::scenesFileName; }
    std::string bytesOf(const std::filesystem::path& file) const { return FileContents::read(file).bytes; }
    // The names of the devices or scenes, each followed by ";".
    template <typename Items> static std::string namesOf(const Items& items)
    {
        std::string names;
        for (const auto& item : items)
            names += item.name + ";";
        return names;
    }
    std::string deviceNamesIn(const std::filesystem::path& file) const
    {
        return namesOf(ModelFiles::loadConfigs(file).items);
    }
    std::string sceneNamesIn(const std::filesystem::path& file) const
    {
        return namesOf(ModelFiles::loadPresets(file).items);
    }
    // The copies kept of a state file, beside its name in the support folder, by name.
    std::vector<std::filesystem::path> copiesOf(const std::filesystem::path& file) const
    {
        std::vector<std::filesystem::path> copies;
        const std::string prefix = file.filename().string() + ".unreadable-";
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().starts_with(prefix))
                copies.push_back(entry.path());
        std::ranges::sort(copies);
        return copies;
    }
};
