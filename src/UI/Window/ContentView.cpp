#include "UI/Window/ContentView.h"

#include "Model/RouterStore.h"
#include "Model/SettingsValue.h"
#include "UI/Canvas/CanvasHeader.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Style/Theme.h"
#include "UI/Window/DeviceSidebar.h"
#include "UI/Window/DividerHandle.h"
#include "UI/Window/EmptyStateView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* widthKey = "sidebarWidth";
}

ContentView::ContentView(RouterStore& store, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , sidebar_(new DeviceSidebar(store, this))
    , handle_(new DividerHandle(this))
    , editorArea_(new QWidget(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar_);
    row->addSpacing(1); // the line, painted by paintEvent
    row->addWidget(editorArea_, 1);
    auto* editorStack = new QVBoxLayout(editorArea_);
    editorStack->setContentsMargins(0, 0, 0, 0);
    editorStack->setSpacing(0);

    // Every step starts from the width at the start of the drag plus the whole translation.
    handle_->onDragChanged = [this](double translation) {
        if (!dragStartWidth_)
            dragStartWidth_ = clampedWidth(storedSidebarWidth());
        setSidebarWidth(clampedWidth(*dragStartWidth_ + translation));
    };
    handle_->onDragEnded = [this] { dragStartWidth_.reset(); };
    handle_->onDoubleClick = [this] { setSidebarWidth(defaultSidebarWidth); };
    handle_->raise();

    applySidebarWidth();
    connect(&store_, &RouterStore::selectedIDChanged, this, &ContentView::showSelection);
    connect(&store_, &RouterStore::configsChanged, this, &ContentView::showSelection);
    // Devices arriving behind a link would close a rename under way and lose what was typed.
    connect(&store_, &RouterStore::aboutToReadArrivedDevices, this, &ContentView::finishEdits);
    showSelection();
}

double ContentView::storedSidebarWidth()
{
    return SettingsValue::finiteNumber(QSettings().value(widthKey)).value_or(defaultSidebarWidth);
}

double ContentView::clampedWidth(double width)
{
    return std::clamp(width, minSidebarWidth, maxSidebarWidth);
}

int ContentView::sidebarWidth() const
{
    return sidebar_->width();
}

void ContentView::setSidebarWidth(double width)
{
    SettingsValue::store(widthKey, width);
    applySidebarWidth();
}

void ContentView::applySidebarWidth()
{
    const int width = int(std::lround(clampedWidth(storedSidebarWidth())));
    sidebar_->setFixedWidth(width);
    // Place the grip at once so that the next move of a drag finds it over the line.
    if (layout())
        layout()->activate();
    placeHandle(width);
    update();
}

// The grip is centred on the line at the sidebar's right edge.
void ContentView::placeHandle(int sidebarWidth)
{
    handle_->setGeometry(sidebarWidth - DividerHandle::thickness / 2, 0, DividerHandle::thickness, height());
}

void ContentView::showSelection()
{
    std::optional<Uuid> wanted = store_.selectedID();
    if (wanted && !store_.config(*wanted))
        wanted.reset();
    if (editor_ && wanted == shownID_)
        return;
    if (editor_) {
        // The old editor may be in the middle of handling the click that changed the selection.
        editor_->hide();
        editor_->deleteLater();
    }
    shownID_ = wanted;
    editor_ = wanted ? static_cast<QWidget*>(new CanvasView(store_, *wanted, editorArea_))
                     : static_cast<QWidget*>(new EmptyStateView(store_, editorArea_));
    editorArea_->layout()->addWidget(editor_);
    editor_->show();
}

void ContentView::finishEdits()
{
    if (auto* canvas = qobject_cast<CanvasView*>(editor_.data()))
        canvas->header()->finishRename();
}

void ContentView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
    p.fillRect(QRect(sidebar_->width(), 0, 1, height()), Theme::white(0.06));
}

void ContentView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeHandle(sidebar_->width());
}
