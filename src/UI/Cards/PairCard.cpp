/*
 * Builds the stereo pair card: a header with an add menu and remove button, two rows each with an
 * input and an output dot, and a summary line. setInputs stores the inputs, derives the title, row
 * labels, connected state and summary from them, and hands each dot its menu; setLevels only moves
 * the meters. The add menu is built on demand from the current inputs. Dot ids are "pairIn:" or
 * "pairOut:", then the pair id and the side.
 */
#include "UI/Cards/PairCard.h"

#include "Model/SourceCatalog.h"
#include "Model/SourceKey.h"
#include "UI/Cards/CardHeader.h"
#include "UI/Cards/ChannelRow.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/MenuButton.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Theme.h"

#include <QVBoxLayout>

#include <algorithm>

PairCard::PairCard(PortDragCoordinator* portDrag, const QString& pairID, QWidget* parent)
    : NodeCard(parent)
{
    body()->setSpacing(9);

    auto* header = new CardHeader(this);
    title_ = header->title();
    add_ = new MenuButton("plus.circle", 11, Theme::textDim());
    add_->setFixedSize(16, 16);
    add_->setToolTip(QStringLiteral("给这对声道加来源"));
    // Items are built when the menu opens, so they reflect whatever inputs were set last.
    add_->setItems([this] { return addMenuItems(); });
    header->addControl(add_);
    remove_ = header->addRemoveButton(QStringLiteral("删除这对声道"), [this] {
        run(in_.onRemovePair);
    });
    body()->addWidget(header);

    // For example, kind "pairIn:" and side 1 give "pairIn:" + pairID + ":1".
    const auto dot = [&](const char* kind, int side) {
        return new PortDot(portDrag, QString(kind) + pairID + ":" + QString::number(side), this);
    };
    inL_ = dot("pairIn:", 0);
    inR_ = dot("pairIn:", 1);
    outL_ = dot("pairOut:", 0);
    outR_ = dot("pairOut:", 1);
    rowL_ = new ChannelRow(inL_, outL_, true, this);
    rowR_ = new ChannelRow(inR_, outR_, true, this);
    body()->addWidget(rowL_);
    body()->addWidget(rowR_);

    summary_ = new ElidedLabel(Fonts::system(9.5), Theme::textDim(), Qt::ElideRight, this);
    summary_->setFixedHeight(12);
    body()->addWidget(summary_);
}

QString PairCard::displayName(const std::string& key, const std::vector<SourceOption>& sources)
{
    // The system key is tested first, then the offered sources by exact key, where the first match
    // gives the name.
    if (key == SourceKey::systemGlobal)
        return QStringLiteral("Pass-Thru");
    const auto offered = std::ranges::find_if(sources, [&](const SourceOption& o) { return o.key == key; });
    if (offered != sources.end())
        return QString::fromStdString(offered->name);
    // The last path component without its extension.
    return QString::fromStdString(SourceCatalog::bundleFileName(key));
}

QString PairCard::title() const
{
    // Index 0 is channels 1 & 2, and index 2 is channels 5 & 6.
    return QStringLiteral("声道 %1 & %2").arg(2 * in_.index + 1).arg(2 * in_.index + 2);
}

QString PairCard::summary() const
{
    const auto keys = in_.pair.sourceKeys();
    if (keys.empty())
        return QStringLiteral("无来源");
    // The summary is the first source's name plus a count of the rest. For example, three keys
    // give "Name +2".
    QString text = displayName(keys.front(), in_.sources);
    if (keys.size() >= 2)
        text += QStringLiteral(" +") + QString::number(keys.size() - 1);
    return text;
}

std::vector<MenuItem> PairCard::addMenuItems() const
{
    const auto keys = in_.pair.sourceKeys();
    const auto entry = [&](const std::string& key, const QString& title) {
        // A source already on the pair gets a checkmark and is removed on click. Any other source
        // gets a plus and is added.
        const bool on = std::ranges::find(keys, key) != keys.end();
        // The chosen action is copied into the entry, so new inputs do not change what an already
        // built menu calls.
        auto pick = on ? in_.onRemoveSource : in_.onAddSource;
        return MenuItem::button(
            title,
            [pick, key] {
                if (pick)
                    pick(key);
            },
            on ? QStringLiteral("checkmark") : QStringLiteral("plus"));
    };
    std::vector<MenuItem> items;
    for (const auto& option : in_.sources)
        items.push_back(entry(option.key, QString::fromStdString(option.name)));
    items.push_back(MenuItem::divider());
    // The system-wide entry always comes last after a divider, even when no sources are offered.
    items.push_back(entry(SourceKey::systemGlobal, QStringLiteral("整个系统（Pass-Thru）")));
    return items;
}

void PairCard::setInputs(Inputs inputs)
{
    in_ = std::move(inputs);
    // Fed means at least one source key. It drives the accent border and all four dots.
    const bool isFed = fed();
    setActive(isFed);
    title_->setText(title());
    rowL_->setLabel(QStringLiteral("声道 %1 (左)").arg(2 * in_.index + 1));
    rowR_->setLabel(QStringLiteral("声道 %1 (右)").arg(2 * in_.index + 2));
    // One flag for all four dots: a pair fed on one side shows every dot connected.
    for (PortDot* d : { inL_, inR_, outL_, outR_ })
        d->setConnected(isFed);
    inL_->setMenu(in_.menuInL);
    inR_->setMenu(in_.menuInR);
    // Both output dots share one menu.
    outL_->setMenu(in_.menuOut);
    outR_->setMenu(in_.menuOut);
    summary_->setText(summary());
    // Reapplies the stored levels so new inputs also refresh the meters.
    setLevels(in_.levels);
}

void PairCard::setLevels(std::array<float, 2> levels)
{
    in_.levels = levels;
    rowL_->setValue(levels[0]);
    rowR_->setValue(levels[1]);
}
