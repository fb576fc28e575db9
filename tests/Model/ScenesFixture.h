// An editing store whose file panels the test answers, with a folder outside the store's own for
// the scene files a user exports and imports.
#pragma once

#include "EditingFixture.h"
#include "support/TempFolder.h"

#include "Platform/FilePanels.h"

#include <memory>

class ScenesFixture : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        installFilePanels(panels);
    }
    void TearDown() override
    {
        installFilePanels(nullptr);
        EditingFixture::TearDown();
    }

    std::filesystem::path scenesPath() const { return appSupport() / ModelFiles::scenesFileName; }

    std::shared_ptr<ScriptedFilePanels> panels = std::make_shared<ScriptedFilePanels>();
    TempFolder outside { "scenes-outside" };
};
