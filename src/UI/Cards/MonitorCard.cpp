/*
 * Builds the monitor card from a header, two channel rows that carry only an input dot, a hidden
 * word-wrapped warning and a volume row, then shows defaults by calling setInputs with empty
 * inputs. setInputs stores the inputs and pushes them to every widget, while setLevels touches
 * only the meters. Each user action runs a copy of the matching callback read from the stored
 * inputs at click time. Dot ids are "monIn:", the monitor id, then the side.
 */
#include "UI/Cards/MonitorCard.h"

#include "UI/Cards/CardHeader.h"
#include "UI/Cards/ChannelRow.h"
#include "UI/Cards/VolumeRow.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/OnPill.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Controls/SymbolLabel.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/SystemColors.h"
#include "UI/Style/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QColor warningColor() { return Theme::withOpacity(SystemColors::orange(), 0.9); }
}

MonitorCard::MonitorCard(PortDragCoordinator* portDrag, const QString& monitorID, QWidget* parent)
    : NodeCard(parent)
{
    body()->setSpacing(9);

    auto* header = new CardHeader(this);
    name_ = header->title();
    pill_ = new OnPill(true, [this] {
        run(in_.onToggle);
    });
    header->addControl(pill_);
    remove_ = header->addRemoveButton(QStringLiteral("移除监听"), [this] {
        run(in_.onRemove);
    });
    body()->addWidget(header);

    // Side 0 is left and side 1 is right. channelMenu and setInputs index the dots by the same
    // number.
    left_ = new PortDot(portDrag, "monIn:" + monitorID + ":0", this);
    right_ = new PortDot(portDrag, "monIn:" + monitorID + ":1", this);
    // Only an input dot: PairCard's rows pass their output dot in this second place.
    rowL_ = new ChannelRow(left_, nullptr, false, this);
    rowR_ = new ChannelRow(right_, nullptr, false, this);
    rowL_->setLabel(QStringLiteral("声道 1 (左)"));
    rowR_->setLabel(QStringLiteral("声道 2 (右)"));
    body()->addWidget(rowL_);
    body()->addWidget(rowR_);

    warning_ = new QWidget(this);
    auto* warn = new QHBoxLayout(warning_);
    warn->setContentsMargins(0, 0, 0, 0);
    warn->setSpacing(5);
    warn->addWidget(new SymbolLabel("exclamationmark.triangle.fill", 8, warningColor(), warning_), 0, Qt::AlignVCenter);
    auto* text = new StyledLabel(
        QStringLiteral("当前出口不支持监听（会回授），装 BlackHole 后可用"), Fonts::system(8.5), warningColor(), warning_);
    text->setWordWrap(true);
    // As tall as its lines at the card's width (a size policy set after the wrapping would drop
    // that and keep the label's guess of two lines).
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    text->setSizePolicy(policy);
    warn->addWidget(text, 1);
    warning_->hide();
    body()->addWidget(warning_);

    volume_ = new VolumeRow(this);
    volume_->setOnChange([this](double v) {
        run(in_.onVolume, v);
    });
    body()->addWidget(volume_);

    // Empty inputs mean on, volume 1, no routed sources and allowed. So the warning stays hidden
    // and both rows start dimmed.
    setInputs({});
}

std::vector<PortDot::MenuEntry> MonitorCard::channelMenu(int side) const
{
    std::vector<PortDot::MenuEntry> items;
    // The route action is copied into every entry, so a built menu keeps calling it after new
    // inputs replace in_.
    const auto route = in_.onRoute;
    const auto entry = [&](QString title, int channel) {
        items.emplace_back(std::move(title), [route, side, channel] {
            if (route)
                route(side, channel);
        });
    };
    // There are always at least two channel entries, even with no channels. For example,
    // channelCount 4 gives Ch 1 (L), Ch 2 (R), Ch 3 (L), Ch 4 (R), then the disconnect entry with
    // channel -1.
    for (int k = 0; k < std::max(in_.channelCount, 2); ++k)
        entry(QStringLiteral("接 Ch %1 (%2)").arg(k + 1).arg(k % 2 == 0 ? "L" : "R"), k);
    entry(QStringLiteral("断开"), -1);
    return items;
}

void MonitorCard::setInputs(Inputs inputs)
{
    in_ = std::move(inputs);
    setActive(in_.isOn);
    name_->setText(in_.name);
    pill_->setOn(in_.isOn);
    const int sources[2] = { in_.leftSource, in_.rightSource };
    ChannelRow* rows[2] = { rowL_, rowR_ };
    PortDot* dots[2] = { left_, right_ };
    for (int side = 0; side < 2; ++side) {
        const bool routed = sources[side] >= 0;
        // A side counts as routed when its source index is 0 or more. An off monitor dims both
        // rows and shows neither dot connected, whatever the routing.
        rows[side]->setDimmed(!routed || !in_.isOn);
        dots[side]->setConnected(routed && in_.isOn);
        // Menus are rebuilt on every setInputs so their entries follow the current channel count
        // and route action.
        dots[side]->setMenu(channelMenu(side));
    }
    warning_->setVisible(!in_.allowed);
    volume_->setValue(in_.volume);
    setLevels(in_.levels);
}

void MonitorCard::setLevels(std::vector<float> levels)
{
    in_.levels = std::move(levels);
    // Missing levels read as zero, so an empty or one-element vector is accepted.
    rowL_->setValue(in_.levels.size() > 0 ? in_.levels[0] : 0);
    rowR_->setValue(in_.levels.size() > 1 ? in_.levels[1] : 0);
}
