// The file panels as Qt's modal file dialogs over the program's window.
#pragma once

#include "Platform/FilePanels.h"

#include <functional>

class QWidget;

class QtFilePanels : public FilePanels {
public:
    // `window` gives the dialogs' parent at the time one opens (it may be none).
    explicit QtFilePanels(std::function<QWidget*()> window);

    std::optional<std::filesystem::path> runSavePanel(const SavePanelRequest& request) override;
    std::optional<std::filesystem::path> runOpenPanel(const OpenPanelRequest& request) override;

private:
    std::function<QWidget*()> window_;
};
