/*
 * Builds the source card from two rows. The header holds the icon tile, title, status dot, on/off
 * pill, subtitle and two labelled output dots. In the gain row, the volume slider and the hint
 * button share one grid cell, with the remove button over the trailing edge. setInputs stores the
 * inputs and derives every shown state from them, so the constructor's call with empty inputs
 * shows the defaults. User actions run copies of callbacks read from the stored inputs at click
 * time.
 */
#include "UI/Cards/SourceCard.h"

#include "UI/Cards/GainHintButton.h"
#include "UI/Cards/VolumeRow.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/OnPill.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Symbols.h"
#include "UI/Style/SystemColors.h"
#include "UI/Style/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

// The 28-point tile with the application's icon, or the accent waveform when there is none.
class SourceCard::IconTile : public QWidget {
public:
    explicit IconTile(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(28, 28);
    }
    void setIcon(const QPixmap& icon)
    {
        // Setting a pixmap with the same cache key skips the copy and the repaint.
        if (icon.cacheKey() == icon_.cacheKey())
            return;
        icon_ = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(0.08));
        p.drawRoundedRect(QRectF(rect()), 7, 7);
        // With no icon, the accent waveform is drawn centred at the 14-point symbol size.
        if (icon_.isNull()) {
            const int side = SymbolButton::symbolSide(14);
            Symbols::paint(p, "waveform", QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side),
                Theme::accent());
            return;
        }
        // Scaled to fit 4 points inside the tile, aspect kept.
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        // The device-independent size keeps high-density pixmaps at their logical size. For
        // example, a 64x32 icon fits the 20x20 box as 20x10, centred.
        QSizeF size = icon_.deviceIndependentSize();
        size.scale(box.size(), Qt::KeepAspectRatio);
        // The source rect is the whole pixmap in device pixels, so the full image is drawn into
        // the logical rect.
        p.drawPixmap(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), icon_,
            QRectF(icon_.rect()));
    }

private:
    QPixmap icon_;
};

// The 4-point dot after the title: accent while the source is on and sounding.
class SourceCard::StatusDot : public QWidget {
public:
    explicit StatusDot(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(4, 4);
    }
    void setLit(bool lit)
    {
        if (lit == lit_)
            return;
        lit_ = lit;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Unlit, the dot is a faint white.
        p.setBrush(lit_ ? Theme::accent() : Theme::white(0.15));
        p.drawEllipse(QRectF(rect()));
    }

private:
    bool lit_ = false;
};

SourceCard::SourceCard(PortDragCoordinator* portDrag, const QString& portPrefix, QWidget* parent)
    : NodeCard(parent)
{
    body()->setSpacing(8);
    body()->addWidget(headerRow(portDrag, portPrefix));
    body()->addWidget(gainRow());
    // Called last because it writes into widgets that both row builders create.
    setInputs({});
}

QWidget* SourceCard::headerRow(PortDragCoordinator* portDrag, const QString& portPrefix)
{
    auto* header = new QWidget(this);
    header->setFixedHeight(42);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);

    tile_ = new IconTile(header);
    row->addWidget(tile_, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(5);
    title_ = new ElidedLabel(Fonts::system(12.5, QFont::DemiBold), SystemColors::label(), Qt::ElideRight, header);
    status_ = new StatusDot(header);
    // Created without a toggle action; gainRow attaches it later, so headerRow must run before
    // gainRow.
    pill_ = new OnPill(true, {}, header);
    titleLine->addWidget(title_, 0, Qt::AlignVCenter);
    titleLine->addWidget(status_, 0, Qt::AlignVCenter);
    // Spacing is laid only between visible items, so the flexible gap carries both neighbours' share.
    titleLine->addSpacerItem(new QSpacerItem(2 + 5, 0, QSizePolicy::MinimumExpanding));
    titleLine->addWidget(pill_, 0, Qt::AlignVCenter);
    text->addLayout(titleLine);
    subtitle_ = new ElidedLabel(Fonts::system(9.5), Theme::textDim(), Qt::ElideMiddle, header);
    text->addWidget(subtitle_);
    row->addLayout(text, 1);

    // A flexible gap of at least 13 points between the text column and the port labels.
    row->addSpacerItem(new QSpacerItem(4 + 9, 0, QSizePolicy::MinimumExpanding));

    auto* ports = new QVBoxLayout;
    ports->setSpacing(10);
    const auto portLine = [&](const QString& label, int side) {
        auto* line = new QHBoxLayout;
        line->setSpacing(5);
        // The stretch pushes each label and its dot to the trailing edge of the ports column.
        line->addStretch(1);
        line->addWidget(new StyledLabel(label, Fonts::system(8.5), Theme::textDim(), header), 0, Qt::AlignVCenter);
        auto* dot = new PortDot(portDrag, portPrefix + ":" + QString::number(side), header);
        line->addWidget(dot, 0, Qt::AlignVCenter);
        ports->addLayout(line);
        return dot;
    };
    left_ = portLine(QStringLiteral("1 (左)"), 0);
    right_ = portLine(QStringLiteral("2 (右)"), 1);
    row->addLayout(ports);
    return header;
}

QWidget* SourceCard::gainRow()
{
    auto* holder = new QWidget(this);
    holder->setFixedHeight(16);
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(7);
    // Column 0 takes all spare width, and column 1 keeps the remove button's size.
    grid->setColumnStretch(0, 1);

    volume_ = new VolumeRow(holder);
    // The slider fills column 0 only, leaving column 1 to the remove button.
    grid->addWidget(volume_, 0, 0);

    // The hint spans the whole row; the remove button lies over its trailing edge.
    hint_ = new GainHintButton(holder);
    // The reserve is the remove button's 14 points plus the grid's 7-point spacing, so the info
    // symbol stops short of the button.
    hint_->setTrailingReserve(14 + 7);
    grid->addWidget(hint_, 0, 0, 1, 2);

    remove_ = new SymbolButton("xmark", 8, Theme::textDim(), holder);
    remove_->setFrame({ 14, 14 });
    remove_->setFixedSize(14, 14);
    remove_->setToolTip(QStringLiteral("从 Sources 中删除"));
    grid->addWidget(remove_, 0, 1, Qt::AlignVCenter);
    // Raised so the remove button stays clickable above the hint, which was added earlier and
    // spans its cell.
    remove_->raise();

    // Each action reads in_ when clicked, so later setInputs calls take effect without
    // reconnecting.
    connect(remove_, &QAbstractButton::clicked, this, [this] {
        run(in_.onRemove);
    });
    connect(hint_, &QAbstractButton::clicked, this, [this] {
        run(in_.onGainInfo);
    });
    volume_->setOnChange([this](double g) {
        run(in_.onGain, g);
    });
    pill_->setOnToggle([this] {
        run(in_.onToggle);
    });
    return holder;
}

void SourceCard::setInputs(Inputs inputs)
{
    in_ = std::move(inputs);
    setActive(in_.isOn);
    tile_->setIcon(in_.icon);
    title_->setText(in_.title);
    status_->setLit(statusLit());
    pill_->setOn(in_.isOn);
    subtitle_->setText(in_.subtitle);
    for (PortDot* dot : { left_, right_ }) {
        // Dots count as connected once the gain is above 0.001, whatever the on state.
        dot->setConnected(portsConnected());
        dot->setMenu(in_.portMenu);
    }
    // Exactly one of the slider and the hint is visible: the slider when the source is
    // system-bound or gain is enabled.
    volume_->setVisible(showsSlider());
    hint_->setVisible(!showsSlider());
    // Gains above 1 show as a full slider. For example, a gain of 1.5 shows as 1.0 while in_.gain
    // keeps 1.5.
    volume_->setValue(shownGain());
}
