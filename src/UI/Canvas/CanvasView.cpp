#include "UI/Canvas/CanvasView.h"

#include "Model/RouterStore.h"
#include "UI/Canvas/CanvasArea.h"
#include "UI/Canvas/CanvasBanner.h"
#include "UI/Canvas/CanvasHeader.h"
#include "UI/Canvas/GainInfoPopover.h"
#include "UI/Controls/DividerLine.h"
#include "UI/Style/Theme.h"
#include "UI/Wires/NodeAnchors.h"
#include "UI/Wires/PortDragCoordinator.h"
#include "UI/Wires/PortLinking.h"

#include <QPainter>
#include <QVBoxLayout>

CanvasView::CanvasView(RouterStore& store, const Uuid& configID, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , configID_(configID)
    , portDrag_(new PortDragCoordinator(this))
    , anchors_(new NodeAnchors(this))
{
    linking_ = new PortLinking(*this, this);
    banner_ = new CanvasBanner(*this, this);
    header_ = new CanvasHeader(*this, this);
    area_ = new CanvasArea(*this, this);
    // A click anywhere in the canvas that no control takes moves the keyboard focus here, so a
    // text field being edited loses it, as a click elsewhere should.
    setFocusPolicy(Qt::ClickFocus);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(banner_);
    stack->addWidget(header_);
    stack->addWidget(new DividerLine(Theme::white(0.06), this));
    stack->addWidget(area_, 1);

    // The handlers read the config afresh from the store on every call.
    portDrag_->onDrop = [this](const QString& origin, QPointF point, bool move) {
        linking_->handleDrop(origin, point, move);
    };
    portDrag_->onTapPort = [this](const QString& port) { linking_->handlePortTap(port); };
}

CanvasView::~CanvasView()
{
    portDrag_->onDrop = nullptr;
    portDrag_->onTapPort = nullptr;
}

DeviceStatus CanvasView::status() const
{
    const auto it = store_.statuses().find(configID_);
    return it == store_.statuses().end() ? DeviceStatus::off() : it->second;
}

std::vector<float> CanvasView::levels() const
{
    const auto it = store_.levels().find(configID_);
    return it == store_.levels().end() ? std::vector<float> { 0, 0 } : it->second;
}

GainInfoPopover* CanvasView::gainInfo() const { return gainInfo_; }

void CanvasView::showGainInfo()
{
    if (gainInfo_)
        return;
    gainInfo_ = new GainInfoPopover(*this, this);
    gainInfo_->setAttribute(Qt::WA_DeleteOnClose);
    // Hangs on the whole canvas area, its arrow on the area's bottom edge.
    gainInfo_->showAt(area_, Popover::Edge::below);
}

void CanvasView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Theme::panel()); }
