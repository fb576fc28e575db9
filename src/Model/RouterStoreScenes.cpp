// Scenes: saving the current devices under a name, switching to a saved scene, deleting one, and
// moving the whole list to and from a file the user picks.
#include "Model/RouterStore.h"

#include "Model/EditedText.h"
#include "Model/ModelFiles.h"
#include "Model/RepeatedIds.h"
#include "Platform/ErrorText.h"
#include "Platform/FilePanels.h"

#include <algorithm>

namespace {

bool hasName(const std::vector<Preset>& list, const std::string& name)
{
    return std::ranges::any_of(list, [&](const Preset& p) { return p.name == name; });
}

}

void RouterStore::setPresetOutcome(
    const std::optional<std::string>& notSaved, std::optional<Message> done, Message what)
{
    if (!notSaved) {
        setPresetMessage(std::move(done));
        return;
    }
    setPresetMessage(what.add("没能保存：").add(*notSaved));
    // Set after the message: only this one goes once the change reaches the file.
    presetMessageNotSaved_ = true;
}

void RouterStore::savePreset(const std::string& name)
{
    const auto clean = EditedText::trimmed(name);
    if (clean.empty())
        return;
    Preset preset;
    preset.name = clean;
    preset.devices = configs_;
    preset.createdAt = ReferenceClock::now();

    auto list = presets_;
    // An existing scene of that name keeps its place in the menu.
    auto same = std::ranges::find_if(list, [&](const Preset& p) { return p.name == clean; });
    if (same != list.end())
        *same = std::move(preset);
    else
        list.push_back(std::move(preset));
    setPresets(std::move(list));
    setPresetOutcome(persistPresets(), Message("已保存").addQuoted(clean), Message("场景").addQuoted(clean));
}

void RouterStore::applyPreset(const Preset& preset)
{
    // The argument may be an element of presets_, which the signals below could let a view change.
    Preset scene = preset;
    RepeatedIds::renewDevices(scene.devices);

    stopAll();
    setConfigs(scene.devices);
    // The scene's first device is selected anew, also when it is the one that was selected, so
    // that the views bring it into sight in the list they now show.
    selectedID_ = configs_.empty() ? std::nullopt : std::optional(configs_.front().id);
    emit selectedIDChanged();
    persist();
    applyAll();
    setPresetMessage(Message("已切换到").addQuoted(scene.name));
}

void RouterStore::deletePreset(const Uuid& id)
{
    auto list = presets_;
    const auto gone = std::ranges::find_if(list, [&](const Preset& p) { return p.id == id; });
    const Message what = gone != list.end() ? Message("删除").addQuoted(gone->name) : Message("场景列表");
    std::erase_if(list, [&](const Preset& p) { return p.id == id; });
    setPresets(std::move(list));
    // A delete that was saved tells nothing.
    if (const auto notSaved = persistPresets())
        setPresetOutcome(notSaved, std::nullopt, what);
}

void RouterStore::exportPresets()
{
    const auto place = filePanels().runSavePanel({ ModelFiles::exportFileName, FileType::json });
    if (!place || place->empty())
        return;
    // Whatever panel answered, the file is named as the JSON file it is.
    const auto file = withTypeSuffix(*place, FileType::json);
    // The file is replaced in one step, so a failed write leaves an earlier file whole.
    int error = 0;
    if (!ModelFiles::exportPresets(file, presets_, &error)) {
        setPresetMessage(Message("导出失败：" + ErrorText::cause(error)));
        return;
    }
    setPresetMessage(Message("已导出到 ").addName(file.filename().string()));
}

void RouterStore::importPresets()
{
    const auto place = filePanels().runOpenPanel({ FileType::json });
    if (!place || place->empty())
        return;
    auto loaded = ModelFiles::loadPresets(*place);
    if (!loaded.ok()) {
        // A file that could not be read says why; the format is wrong only for what was read.
        const bool read = loaded.status == ModelFiles::Loaded<Preset>::Status::undecodable;
        setPresetMessage(
            Message("导入失败：" + (read ? std::string("文件格式不对") : ErrorText::cause(loaded.error))));
        return;
    }

    const size_t inFile = loaded.items.size();
    auto list = presets_;
    for (auto& preset : loaded.items) {
        if (hasName(list, preset.name))
            continue;
        RepeatedIds::renewDevices(preset.devices);
        list.push_back(std::move(preset));
    }
    // Scenes are deleted by id: an added scene under a taken id gets its own, the ones there keep
    // theirs.
    RepeatedIds::renewScenes(list);
    setPresets(std::move(list));
    setPresetOutcome(
        persistPresets(), Message("已导入 " + std::to_string(inFile) + " 个场景"), Message("导入的场景"));
}
