#include "Model/ModelFiles.h"

#include "Audio/AtomicFile.h"
#include "Model/FileContents.h"
#include "Model/ModelJson.h"

namespace ModelFiles {

namespace {

    template <typename Item, typename Decode>
    Loaded<Item> load(const std::filesystem::path& file, Decode decode)
    {
        using Status = typename Loaded<Item>::Status;
        auto contents = FileContents::read(file);
        if (contents.status == FileContents::Status::missing)
            return { Status::missing, {} };
        if (contents.status == FileContents::Status::unreadable)
            return { Status::unreadable, {} };
        auto items = decode(contents.bytes);
        if (!items)
            return { Status::undecodable, {} };
        return { Status::ok, std::move(*items) };
    }

}

Loaded<VirtualDeviceConfig> loadConfigs(const std::filesystem::path& file)
{
    return load<VirtualDeviceConfig>(file, ModelJson::decodeConfigs);
}

Loaded<Preset> loadPresets(const std::filesystem::path& file)
{
    return load<Preset>(file, ModelJson::decodePresets);
}

bool saveConfigs(const std::filesystem::path& file, const std::vector<VirtualDeviceConfig>& configs)
{
    const auto text = ModelJson::encodeConfigs(configs);
    return text && AtomicFile::write(file, *text);
}

bool savePresets(const std::filesystem::path& file, const std::vector<Preset>& presets)
{
    const auto text = ModelJson::encodePresets(presets);
    return text && AtomicFile::write(file, *text);
}

bool exportPresets(const std::filesystem::path& file, const std::vector<Preset>& presets)
{
    const auto text = ModelJson::encodePresets(presets);
    return text && FileContents::write(file, *text);
}

}
