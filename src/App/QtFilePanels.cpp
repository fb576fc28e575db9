#include "App/QtFilePanels.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {

QString nameFilter(::FileType type)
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

// Qt's own save dialog, naming the typed file as one of its type before it asks whether to
// replace a file of that name, so the question is about the file that will be written, however
// the dialog was confirmed.
class TypedSaveDialog : public QFileDialog {
public:
    TypedSaveDialog(QWidget* parent, const QString& suggested, ::FileType type)
        : QFileDialog(parent, {}, suggested, nameFilter(type))
        , type_(type)
    {
        setAcceptMode(AcceptSave);
        setFileMode(AnyFile);
        // A desktop's own dialog would ask about the name as typed.
        setOption(DontUseNativeDialog);
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        // A folder typed is entered, as the dialog does, and its name leaves the field, so that
        // what is typed next is the file's name alone.
        if (files.size() == 1 && QFileInfo(files.front()).isDir()) {
            QFileDialog::accept();
            if (auto* field = nameField())
                field->clear();
            return;
        }
        if (files.size() == 1) {
            const auto typed = std::filesystem::path(files.front().toStdString());
            const auto named = withTypeSuffix(typed, type_);
            if (named != typed)
                name(QString::fromStdString(named.string()));
        }
        QFileDialog::accept();
    }

private:
    // selectFile() leaves the name field as it is while the field has the keyboard (Return typed
    // there), and the dialog goes by that field, so the name is written into it as well.
    void name(const QString& file)
    {
        selectFile(file);
        if (auto* field = nameField())
            field->setText(QFileInfo(file).fileName());
    }

    QLineEdit* nameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    ::FileType type_;
};

}

QtFilePanels::QtFilePanels(std::function<QWidget*()> window)
    : window_(std::move(window))
{
}

std::optional<std::filesystem::path> QtFilePanels::runSavePanel(const SavePanelRequest& request)
{
    const QString suggested = QDir::home().filePath(QString::fromStdString(request.suggestedName));
    TypedSaveDialog dialog(window_ ? window_() : nullptr, suggested, request.allowedType);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return chosen(dialog.selectedFiles().front());
}

std::optional<std::filesystem::path> QtFilePanels::runOpenPanel(const OpenPanelRequest& request)
{
    return chosen(QFileDialog::getOpenFileName(
        window_ ? window_() : nullptr, {}, QDir::homePath(), nameFilter(request.allowedType)));
}
