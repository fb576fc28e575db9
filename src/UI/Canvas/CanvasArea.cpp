/*
 * A scroll area whose content widget stacks three column headers with their add buttons, three
 * columns and a footer. A dot grid is kept underneath and a wire overlay on top. Store change
 * signals call sync, which rereads the current configuration and pushes it to the columns, the
 * add-pair button, the footer and the header subtitles. Level signals only refresh meters. Column
 * width follows the viewport width at construction and on each resize.
 */
#include "UI/Canvas/CanvasArea.h"

#include "Model/RouterStore.h"
#include "UI/Canvas/CanvasFooter.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Canvas/ColumnHeader.h"
#include "UI/Canvas/DotGrid.h"
#include "UI/Cards/AddPairButton.h"
#include "UI/Cards/ChannelsColumn.h"
#include "UI/Cards/MonitorsColumn.h"
#include "UI/Cards/SourceItem.h"
#include "UI/Cards/SourcesColumn.h"
#include "UI/Controls/MenuButton.h"
#include "UI/Style/Theme.h"
#include "UI/Wires/PortDragCoordinator.h"
#include "UI/Wires/WireOverlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Used in both rows, so each header lines up over its column.
constexpr int columnGap = 36;

MenuButton* plusMenuButton(QWidget* parent)
{
    auto* button = new MenuButton("plus.circle", 12, Theme::textDim(), parent);
    button->setFixedSize(18, 18);
    return button;
}
}

CanvasArea::CanvasArea(CanvasView& canvas, QWidget* parent)
    : QScrollArea(parent)
    , canvas_(canvas)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    content_ = new QWidget;
    setWidget(content_);
    // The content is filled with the window's panel colour (the scroll area would fill it with the
    // base colour). Being opaque, it is scrolled by moving what is already drawn, and only the strip
    // that comes into view is painted.
    QPalette panel = content_->palette();
    panel.setColor(QPalette::Window, Theme::panel());
    content_->setPalette(panel);
    content_->setBackgroundRole(QPalette::Window);
    content_->setAutoFillBackground(true);
    viewport()->setAutoFillBackground(false);
    canvas_.portDrag()->setSpace(content_);

    // Created first so it starts below the other children; it is lowered again whenever children
    // are added.
    grid_ = new DotGrid(content_);

    addSource_ = plusMenuButton(content_);
    addSource_->setToolTip(QStringLiteral("添加来源"));
    // The callback builds the items from the current configuration, or none when there is none.
    addSource_->setItems([this] {
        const auto cfg = canvas_.store().config(canvas_.configID());
        return cfg ? SourcesColumn::sourcesMenu(canvas_.store(), *cfg) : std::vector<MenuItem> {};
    });
    addPair_ = new AddPairButton(canvas_, content_);
    addMonitor_ = plusMenuButton(content_);
    addMonitor_->setItems([this] {
        const auto cfg = canvas_.store().config(canvas_.configID());
        return cfg ? MonitorsColumn::monitorsMenu(canvas_.store(), *cfg) : std::vector<MenuItem> {};
    });
    headers_[0] = new ColumnHeader(QStringLiteral("来源"), addSource_, content_);
    headers_[1] = new ColumnHeader(QStringLiteral("输出声道"), addPair_, content_);
    headers_[2] = new ColumnHeader(QStringLiteral("监听"), addMonitor_, content_);

    sources_ = new SourcesColumn(canvas_, content_);
    channels_ = new ChannelsColumn(canvas_, content_);
    monitors_ = new MonitorsColumn(canvas_, content_);
    footer_ = new CanvasFooter(canvas_, content_);

    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(28, 12, 28, 12);
    stack->setSpacing(14);
    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(columnGap);
    // Bottom alignment lines up the bottom edges of headers of differing heights.
    for (ColumnHeader* header : headers_)
        headerRow->addWidget(header, 0, Qt::AlignBottom);
    headerRow->addStretch(1);
    stack->addLayout(headerRow);
    auto* columnRow = new QHBoxLayout;
    columnRow->setSpacing(columnGap);
    // Columns hang from the top, and the trailing stretch keeps them packed left at their fixed
    // widths.
    for (QWidget* column : { static_cast<QWidget*>(sources_), static_cast<QWidget*>(channels_),
             static_cast<QWidget*>(monitors_) })
        columnRow->addWidget(column, 0, Qt::AlignTop);
    columnRow->addStretch(1);
    stack->addLayout(columnRow);
    // At least 20 between the stack's spacing of 14 on either side; the layout puts that spacing
    // only once around a spacer, so the spacer holds the other 14.
    stack->addSpacerItem(new QSpacerItem(0, 14 + 20, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));
    stack->addWidget(footer_);

    // Created last so it starts above every other child.
    overlay_ = new WireOverlay(canvas_, content_);
    overlay_->raise();
    grid_->lower();
    content_->installEventFilter(this);

    // Sets the first width before any resize event has arrived.
    setColumnWidth(columnWidth(viewport()->width()));

    RouterStore& store = canvas_.store();
    // Any change that can alter what the columns show triggers a full sync.
    for (auto changed : { &RouterStore::configsChanged, &RouterStore::availableSourcesChanged,
             &RouterStore::devicesChanged, &RouterStore::processesChanged, &RouterStore::mixerModeChanged,
             &RouterStore::statusesChanged, &RouterStore::runtimesChanged })
        connect(&store, changed, this, &CanvasArea::sync);
    // Level updates only redraw meters, without rebuilding cards.
    connect(&store, &RouterStore::levelsChanged, this, &CanvasArea::syncLevels);
    connect(&store, &RouterStore::monitorLevelsChanged, this, &CanvasArea::syncMonitorLevels);
    sync();
}

int CanvasArea::columnWidth(double offered)
{
    // 56 is the two side margins of 28 and 72 the two gaps of 36; the width is kept between 236
    // and 320. For 1000: (944 - 72) / 3 ≈ 290. For 500: the 640 floor gives 189, raised to 236.
    // For 1200: 357 is capped at 320.
    const double w = std::max(std::min((std::max(offered - 56, 640.0) - 72) / 3, 320.0), 236.0);
    return int(w);
}

QString CanvasArea::sourcesSubtitle(size_t items, bool mixer)
{
    if (items == 0)
        return QStringLiteral("还没有来源");
    // The suffix depends on whether the configuration uses the mixer.
    return QString::number(items) + (mixer ? QStringLiteral(" 个来源 · 可调音量") : QStringLiteral(" 个来源 · 音量需 BlackHole"));
}

// Each pair counts as two channels: 3 pairs gives 6.
QString CanvasArea::channelsSubtitle(size_t pairs) { return QString::number(2 * pairs) + QStringLiteral(" 声道"); }

QString CanvasArea::monitorsSubtitle(size_t enabled) { return QString::number(enabled) + QStringLiteral(" 个设备"); }

void CanvasArea::sync()
{
    RouterStore& store = canvas_.store();
    const auto cfg = store.config(canvas_.configID());
    // Columns keep their last contents when the configuration is gone.
    if (!cfg)
        return; // the window shows the empty state instead
    sources_->sync(*cfg);
    channels_->sync(*cfg);
    monitors_->sync(*cfg);
    addPair_->sync(*cfg);
    footer_->sync();
    headers_[0]->setSubtitle(sourcesSubtitle(cfg->allSourceKeys().size(), store.usesMixer(cfg->id)));
    headers_[1]->setSubtitle(channelsSubtitle(cfg->pairs.size()));
    headers_[2]->setSubtitle(monitorsSubtitle(
        size_t(std::ranges::count_if(cfg->monitors, [](const MonitorConfig& m) { return m.enabled; }))));
}

void CanvasArea::syncLevels() { channels_->updateLevels(); }

void CanvasArea::syncMonitorLevels() { monitors_->updateLevels(); }

void CanvasArea::setColumnWidth(int width)
{
    // Unchanged widths are skipped, so repeated resizes do not reset every fixed width.
    if (width == columnWidth_)
        return;
    columnWidth_ = width;
    for (ColumnHeader* header : headers_)
        header->setFixedWidth(width);
    sources_->setFixedWidth(width);
    channels_->setFixedWidth(width);
    monitors_->setFixedWidth(width);
}

void CanvasArea::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    // The base class has already resized the viewport, so its width is current here.
    setColumnWidth(columnWidth(viewport()->width()));
}

bool CanvasArea::eventFilter(QObject* watched, QEvent* event)
{
    // The grid lies under everything and the overlay over everything, both covering the content.
    // (The scroll area watches its content from the start; both exist only at the end.)
    if (watched == content_ && overlay_ && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        // A newly added child of content would otherwise stack above the overlay, so the order is
        // restored on each addition and resize.
        grid_->setGeometry(content_->rect());
        grid_->lower();
        overlay_->setGeometry(content_->rect());
        overlay_->raise();
    }
    // Passed on so the scroll area still handles its content's events.
    return QScrollArea::eventFilter(watched, event);
}
