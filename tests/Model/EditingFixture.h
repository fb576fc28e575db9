// A store on the simulated machine whose real engines are observed, and the saved "config.json".
#pragma once

#include "Model/ModelFiles.h"
#include "Model/ModelJson.h"
#include "ObservedEngine.h"
#include "StoreFixture.h"

#include <nlohmann/json.hpp>

class EditingFixture : public StoreFixture {
protected:
    // A started store on the named machine, with no files left from an earlier one.
    RouterStore& started(const std::string& machineName = "default")
    {
        return started(*SimProfile::builtin(machineName));
    }
    RouterStore& started(const SimProfile& machineProfile)
    {
        store.reset();
        forgetFiles();
        useMachine(machineProfile);
        calls = std::make_shared<EngineCalls>();
        auto& s = makeStore(observedEngines(calls));
        s.start();
        return s;
    }

    // The state files of an earlier store; the log stays, its writer may still be busy.
    void forgetFiles()
    {
        std::filesystem::remove(configPath());
        std::filesystem::remove(appSupport() / ModelFiles::scenesFileName);
    }

    std::filesystem::path configPath() const { return appSupport() / ModelFiles::configFileName; }
    std::string configFile() const { return FileContents::read(configPath()).bytes; }
    nlohmann::json savedJson() const { return nlohmann::json::parse(configFile(), nullptr, false); }
    nlohmann::json storeJson() const
    {
        auto list = nlohmann::json::array();
        for (const auto& c : store->configs())
            list.push_back(ModelJson::toJson(c));
        return list;
    }

    std::shared_ptr<EngineCalls> calls = std::make_shared<EngineCalls>();
};
