#include "UI/Cards/AddPairButton.h"

#include "Model/RouterStore.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Canvas/PairLimitPopover.h"
#include "UI/Style/Theme.h"

AddPairButton::AddPairButton(CanvasView& canvas, QWidget* parent)
    : SymbolButton("plus.circle", 12, Theme::textDim(), parent)
    , canvas_(canvas)
{
    setFixedSize(18, 18);
    connect(this, &QAbstractButton::clicked, this, &AddPairButton::press);
}

void AddPairButton::sync(const VirtualDeviceConfig& cfg)
{
    limit_ = canvas_.store().maxPairs(cfg.id);
    canAdd_ = int(cfg.pairs.size()) < limit_;
    setSymbol(canAdd_ ? QStringLiteral("plus.circle") : QStringLiteral("plus.circle.dashed"));
    QColor color = Theme::textDim();
    if (!canAdd_)
        color.setAlphaF(color.alphaF() * 0.55f);
    setColor(color);
    setToolTip(canAdd_ ? QStringLiteral("增加一对声道") : QStringLiteral("当前出口声道已用完"));
    // An open explanation follows the sink and its limit, and goes once the limit no longer holds.
    if (popover_) {
        if (canAdd_)
            popover_->close();
        else
            popover_->sync();
    }
}

void AddPairButton::press()
{
    if (canAdd_) {
        // The store reads the limit again and adds only below it.
        canvas_.store().addPair(canvas_.configID());
        return;
    }
    if (popover_)
        return;
    popover_ = new PairLimitPopover(canvas_.store(), canvas_.configID(), this);
    popover_->setAttribute(Qt::WA_DeleteOnClose);
    popover_->showAt(this, Popover::Edge::below);
}
