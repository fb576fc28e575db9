/*
 * Loads the config and scene lists by reading the whole file and decoding it with ModelJson, and
 * saves them by encoding first and then replacing the file in one step through AtomicFile.
 * Encoding that fails stops before any write, so the old file stays.
 */
#include "Model/ModelFiles.h"

#include "Model/FileContents.h"
#include "Model/ModelJson.h"
#include "Platform/AtomicFile.h"

#include <cerrno>

namespace ModelFiles {

namespace {

    // A missing or unreadable file keeps its errno and no bytes; text that does not decode keeps
    // its bytes and error 0, so callers still have what was on disk.
    template <typename Item, typename Decode>
    Loaded<Item> load(const std::filesystem::path& file, Decode decode)
    {
        using Status = typename Loaded<Item>::Status;
        auto contents = FileContents::read(file);
        if (contents.status == FileContents::Status::missing)
            return { Status::missing, {}, contents.error, {} };
        if (contents.status == FileContents::Status::unreadable)
            return { Status::unreadable, {}, contents.error, {} };
        auto items = decode(contents.bytes);
        if (!items)
            return { Status::undecodable, {}, 0, std::move(contents.bytes) };
        return { Status::ok, std::move(*items), 0, std::move(contents.bytes) };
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

bool save(const std::filesystem::path& file, const std::optional<std::string>& text, int* error)
{
    // None means encoding threw on a non-finite number or text that is not UTF-8; it is reported
    // as EDOM, which ErrorText words for the user, and the file is not touched.
    if (!text) {
        if (error)
            *error = EDOM;
        return false;
    }
    return AtomicFile::write(file, *text, error, AtomicFile::Link::writeThrough);
}

bool saveConfigs(
    const std::filesystem::path& file, const std::vector<VirtualDeviceConfig>& configs, int* error)
{
    return save(file, ModelJson::encodeConfigs(configs), error);
}

bool savePresets(const std::filesystem::path& file, const std::vector<Preset>& presets, int* error)
{
    return save(file, ModelJson::encodePresets(presets), error);
}

bool exportPresets(const std::filesystem::path& file, const std::vector<Preset>& presets, int* error)
{
    return savePresets(file, presets, error);
}

}
