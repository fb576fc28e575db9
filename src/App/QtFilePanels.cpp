#include "App/QtFilePanels.h"

#include <QDir>
#include <QFileDialog>

namespace {

QString filter(FileType type)
{
    switch (type) {
    case FileType::json:
        return QStringLiteral("JSON (*.json)");
    }
    return {};
}

std::optional<std::filesystem::path> chosen(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return std::filesystem::path(path.toStdString());
}

}

QtFilePanels::QtFilePanels(std::function<QWidget*()> window)
    : window_(std::move(window))
{
}

std::optional<std::filesystem::path> QtFilePanels::runSavePanel(const SavePanelRequest& request)
{
    const QString suggested = QDir::home().filePath(QString::fromStdString(request.suggestedName));
    return chosen(QFileDialog::getSaveFileName(
        window_ ? window_() : nullptr, {}, suggested, filter(request.allowedType)));
}

std::optional<std::filesystem::path> QtFilePanels::runOpenPanel(const OpenPanelRequest& request)
{
    return chosen(QFileDialog::getOpenFileName(
        window_ ? window_() : nullptr, {}, QDir::homePath(), filter(request.allowedType)));
}
