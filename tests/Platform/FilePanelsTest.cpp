// The file panels before the program installs its dialogs, and the scripted panels tests use.
#include "Platform/FilePanels.h"

#include <gtest/gtest.h>

TEST(FilePanels, TheDefaultCancelsEveryPanelUntilPanelsAreInstalled)
{
    // Installing nullptr puts back the default panels, which cancel everything. filePanels()
    // always answers through whatever is installed.
    installFilePanels(nullptr);
    EXPECT_EQ(filePanels().runSavePanel({ "a.json", FileType::json }), std::nullopt);
    EXPECT_EQ(filePanels().runOpenPanel({ FileType::json }), std::nullopt);

    // The installed scripted panels answer the next open with the queued path.
    auto scripted = std::make_shared<ScriptedFilePanels>();
    scripted->answerOpen("/somewhere/b.json");
    installFilePanels(scripted);
    EXPECT_EQ(filePanels().runOpenPanel({}), std::filesystem::path("/somewhere/b.json"));

    installFilePanels(nullptr);
    EXPECT_EQ(filePanels().runOpenPanel({}), std::nullopt);
}

TEST(FilePanels, ScriptedPanelsAnswerInOrderPerKindThenCancel)
{
    // Save and open answers queue separately and are used in order. A queued nullopt cancels, and
    // an empty queue also cancels.
    ScriptedFilePanels panels;
    panels.answerSave("/out/one.json");
    panels.answerSave(std::nullopt);
    panels.answerOpen("/in/two.json");

    EXPECT_EQ(panels.runOpenPanel({}), std::filesystem::path("/in/two.json"));
    EXPECT_EQ(panels.runSavePanel({ "first.json", FileType::json }), std::filesystem::path("/out/one.json"));
    EXPECT_EQ(panels.runSavePanel({ "second.json", FileType::json }), std::nullopt);
    EXPECT_EQ(panels.runSavePanel({ "third.json", FileType::json }), std::nullopt);
    EXPECT_EQ(panels.runOpenPanel({}), std::nullopt);

    // Every request is recorded, including those answered by cancelling. The two `{}` open
    // requests compare equal to requests for FileType::json.
    const std::vector<SavePanelRequest> saves { { "first.json", FileType::json },
        { "second.json", FileType::json }, { "third.json", FileType::json } };
    EXPECT_EQ(panels.saveRequests(), saves);
    EXPECT_EQ(panels.openRequests(), (std::vector<OpenPanelRequest>(2, { FileType::json })));
}
