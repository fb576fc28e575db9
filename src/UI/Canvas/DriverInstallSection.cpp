/*
 * Shows the loopback driver's install controls above the store's latest install message and a
 * fixed licence footer. The install controls are one of three button sets, chosen from what the
 * installer's resources allow. The constructor, each show, and every install-message or
 * device-list change from the store run refresh. Refresh rebuilds the buttons only when the chosen
 * form differs from the last one built, then sets the message. Each button's action goes to the
 * store, the workspace or the clipboard.
 */
#include "UI/Canvas/DriverInstallSection.h"

#include "Audio/SinkInstaller.h"
#include "Model/RouterStore.h"
#include "Platform/Workspace.h"
#include "UI/Controls/ControlButton.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QRegularExpression>
#include <QVBoxLayout>

const QString DriverInstallSection::brewCommand = "brew install blackhole-16ch";

namespace {

constexpr const char* driverVersion = "0.7.1";

// The driver's page as the footer writes it: host and path, without the scheme.
QString pageAddress()
{
    QString page = QString::fromStdString(SinkInstaller::downloadPage);
    page.remove(QRegularExpression("^[a-z]+://"));
    if (page.endsWith('/'))
        page.chop(1);
    return page;
}

}

DriverInstallSection::DriverInstallSection(RouterStore& store, QWidget* parent)
    : QWidget(parent)
    , store_(store)
{
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(8);

    message_ = new StyledLabel({}, Fonts::system(9.5), Theme::accent(), this);
    message_->setWrapWidth(300);
    stack_->addWidget(message_);

    QColor footerColor = Theme::textDim();
    // The footer is dimmer still: the dim text colour at 80% of its own opacity.
    footerColor.setAlphaF(footerColor.alphaF() * 0.8f);
    footer_ = new StyledLabel(
        QString("BlackHole %1 · GPLv3 · %2").arg(driverVersion, pageAddress()), Fonts::system(8.5), footerColor, this);
    footer_->setWrapWidth(300);
    stack_->addWidget(footer_);

    connect(&store_, &RouterStore::installMessageChanged, this, &DriverInstallSection::refresh);
    connect(&store_, &RouterStore::devicesChanged, this, &DriverInstallSection::refresh);
    // The first refresh always builds, since form_ starts as none and no refresh ever chooses
    // none.
    refresh();
}

void DriverInstallSection::showEvent(QShowEvent* e)
{
    refresh();
    QWidget::showEvent(e);
}

void DriverInstallSection::refresh()
{
    // The resources are looked at anew each time; what they hold decides the buttons.
    Form form = Form::brew;
    // Bundled resources win over the package command, and among them the 16-channel copy wins over
    // the 2-channel one.
    if (SinkInstaller::canInstallBundled())
        form = SinkInstaller::canInstall16ch() ? Form::bundled16ch : Form::bundled2ch;
    if (form != form_)
        build(form);
    const auto& message = store_.installMessage();
    // With no message the label is hidden and takes no room in the stack.
    message_->setText(message ? QString::fromStdString(*message) : QString());
    message_->setVisible(message.has_value());
}

ControlButton* DriverInstallSection::addButton(
    const QString& title, QLayout* into, ControlButton::Size size, std::function<void()> action)
{
    auto* button = new ControlButton(title, size);
    // The caller's action runs on each click, with this section as the connection's context, so it
    // stops once the section is gone.
    connect(button, &ControlButton::clicked, this, std::move(action));
    into->addWidget(button);
    return button;
}

void DriverInstallSection::build(Form form)
{
    if (buttons_) {
        // Later: a store message may arrive while one of its buttons reports its click.
        buttons_->hide();
        buttons_->deleteLater();
    }
    form_ = form;
    // Every rebuild makes a fresh holder widget; inserting it at index 0 puts the buttons above
    // the message and the footer.
    buttons_ = new QWidget(this);
    auto* column = new QVBoxLayout(buttons_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    const auto install = [this] { store_.installSink(); };
    // The brew form has only small buttons in one row. The bundled forms put a regular install
    // button with a download symbol on its own line above that row.
    if (form == Form::brew) {
        row->setSpacing(8);
        addButton("用 Homebrew 安装", row, ControlButton::Size::small, install);
    } else {
        row->setSpacing(10);
        const QString title = form == Form::bundled16ch ? "安装 BlackHole 16ch" : "安装 BlackHole 0.7.1";
        addButton(title, column, ControlButton::Size::regular, install)->setSymbol("arrow.down.circle");
    }
    // The download-page and copy-command buttons appear in every form.
    addButton("下载页", row, ControlButton::Size::small, [] { workspace().openURL(SinkInstaller::downloadPage); });
    addButton("复制命令", row, ControlButton::Size::small, [] {
        // Only the plain text, whatever the clipboard held before.
        auto* data = new QMimeData;
        data->setText(brewCommand);
        QGuiApplication::clipboard()->setMimeData(data);
    });
    row->addStretch(1);
    column->addLayout(row);
    stack_->insertWidget(0, buttons_);
}

ControlButton* DriverInstallSection::button(const QString& title) const
{
    if (!buttons_)
        return nullptr;
    // Only the current holder's descendants are searched, and the first button whose text matches
    // exactly is returned.
    for (auto* b : buttons_->findChildren<ControlButton*>())
        if (b->text() == title)
            return b;
    return nullptr;
}
