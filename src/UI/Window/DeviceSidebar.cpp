#include "UI/Window/DeviceSidebar.h"

#include "Model/RouterStore.h"
#include "UI/Controls/DividerLine.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Controls/SymbolLabel.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Theme.h"
#include "UI/Window/DeviceRow.h"
#include "UI/Window/PresetMenu.h"
#include "UI/Window/PresetMessageLine.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

constexpr int rowSpacing = 4;

// The footer's borderless button, with a light plate under the pointer.
class NewDeviceButton : public SymbolButton {
public:
    explicit NewDeviceButton(QWidget* parent)
        : SymbolButton(QStringLiteral("plus"), 11, Theme::textDim(), parent)
    {
        setAttribute(Qt::WA_Hover);
        setLabel(QStringLiteral("新建虚拟设备"), Fonts::system(11, QFont::Medium), 5);
        setFrame(SymbolButton::sizeHint() + QSize(16, 8));
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (underMouse()) {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::hover());
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        SymbolButton::paintEvent(e);
    }
    void enterEvent(QEnterEvent* e) override
    {
        SymbolButton::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent* e) override
    {
        SymbolButton::leaveEvent(e);
        update();
    }
};

// The list of rows. When its room changes (a message under the header comes or goes, the window
// is resized) a selected row that was in sight stays wholly in sight; a list scrolled away from
// it stays where it is.
class DeviceList : public QScrollArea {
public:
    // `margin`: room kept above and below the row brought into sight.
    DeviceList(std::function<QWidget*()> selectedRow, int margin, QWidget* parent)
        : QScrollArea(parent)
        , selectedRow_(std::move(selectedRow))
        , margin_(margin)
    {
    }

protected:
    // Called for the list's resizes and for its viewport's, before the scroll range follows them.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget* row = selectedRow_();
        const int top = verticalScrollBar()->value();
        const bool inSight
            = row && row->isVisible() && row->y() < top + shownHeight_ && row->y() + row->height() > top;
        QScrollArea::resizeEvent(event);
        shownHeight_ = viewport()->height();
        if (inSight)
            ensureWidgetVisible(row, 0, margin_);
    }

private:
    std::function<QWidget*()> selectedRow_;
    int margin_;
    int shownHeight_ = 0; // of the viewport, as last laid out
};

}

DeviceSidebar::DeviceSidebar(RouterStore& store, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , presetMenu_(new PresetMenu(store, this))
    , presetMessage_(new PresetMessageLine(store, this))
    , list_(new DeviceList(
          [this]() -> QWidget* {
              const auto id = store_.selectedID();
              return id ? row(*id) : nullptr;
          },
          rowSpacing, this))
    , newDevice_(new NewDeviceButton(this))
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 10);
    header->setSpacing(6);
    header->addWidget(new SymbolLabel(QStringLiteral("waveform.circle.fill"), 11, Theme::textDim(), this));
    header->addWidget(
        new StyledLabel(QStringLiteral("设备"), Fonts::system(11, QFont::DemiBold), Theme::textDim(), this));
    header->addStretch(1);
    header->addWidget(presetMenu_);

    auto* content = new QWidget;
    rowStack_ = new QVBoxLayout(content);
    rowStack_->setContentsMargins(8, 0, 8, 0);
    rowStack_->setSpacing(rowSpacing);
    rowStack_->addStretch(1);
    list_->setWidget(content);
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The sidebar's grey shows through the list.
    list_->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(14, 10, 14, 10);
    footer->setSpacing(8);
    footer->addWidget(newDevice_);
    footer->addStretch(1);
    connect(newDevice_, &QAbstractButton::clicked, this, [this] { store_.addDevice(); });

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addLayout(header);
    stack->addWidget(presetMessage_);
    stack->addWidget(list_, 1);
    stack->addWidget(new DividerLine(Theme::white(0.06), this));
    stack->addLayout(footer);

    connect(&store_, &RouterStore::configsChanged, this, &DeviceSidebar::syncRows);
    connect(&store_, &RouterStore::selectedIDChanged, this, [this] {
        for (DeviceRow* row : rows_)
            row->refreshSelection();
        revealSelection();
    });
    // A meter tick only sets the level bars.
    connect(&store_, &RouterStore::levelsChanged, this, [this] {
        for (DeviceRow* row : rows_)
            row->refreshLevel();
    });
    connect(&store_, &RouterStore::mixerModeChanged, this, [this] {
        for (DeviceRow* row : rows_)
            row->refreshMixer();
    });
    syncRows();
}

DeviceRow* DeviceSidebar::row(const Uuid& id) const
{
    const auto it = std::ranges::find_if(rows_, [&](DeviceRow* r) { return r->id() == id; });
    return it == rows_.end() ? nullptr : *it;
}

void DeviceSidebar::syncRows()
{
    std::vector<DeviceRow*> next;
    for (const auto& config : store_.configs()) {
        if (DeviceRow* existing = row(config.id)) {
            existing->setConfig(config);
            next.push_back(existing);
        } else {
            next.push_back(new DeviceRow(store_, config, list_->widget()));
        }
    }
    for (DeviceRow* old : rows_)
        if (std::ranges::find(next, old) == next.end()) {
            rowStack_->removeWidget(old);
            old->hide();
            // The row may be handling the very click that removed its device.
            old->deleteLater();
        }
    for (int i = 0; i < int(next.size()); ++i)
        if (rowStack_->indexOf(next[size_t(i)]) != i) {
            rowStack_->removeWidget(next[size_t(i)]);
            rowStack_->insertWidget(i, next[size_t(i)]);
        }
    rows_ = std::move(next);
    // A new row may be the selected one; the others repaint only when their marking changes.
    for (DeviceRow* row : rows_) {
        row->refreshSelection();
        if (row->isHidden())
            row->show();
    }
}

void DeviceSidebar::revealSelection()
{
    // After the store's whole change (a selection may come before its device's row), and with the
    // rows and the list's range laid out anew.
    QTimer::singleShot(0, this, [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const auto id = store_.selectedID();
        if (DeviceRow* selected = id ? row(*id) : nullptr)
            list_->ensureWidgetVisible(selected, 0, rowStack_->spacing());
    });
}

void DeviceSidebar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Theme::sidebar());
}
