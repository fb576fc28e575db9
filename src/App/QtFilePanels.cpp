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

// Without a window manager nobody gives the keyboard back to the window once the dialog is gone.
void handKeyboardBack(QWidget* window)
{
    if (window)
        window->activateWindow();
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
    QWidget* parent = window_ ? window_() : nullptr;
    const QString path = QFileDialog::getSaveFileName(parent, {}, suggested, filter(request.allowedType));
    handKeyboardBack(parent);
    return chosen(path);
}

std::optional<std::filesystem::path> QtFilePanels::runOpenPanel(const OpenPanelRequest& request)
{
    QWidget* parent = window_ ? window_() : nullptr;
    const QString path
        = QFileDialog::getOpenFileName(parent, {}, QDir::homePath(), filter(request.allowedType));
    handKeyboardBack(parent);
    return chosen(path);
}
