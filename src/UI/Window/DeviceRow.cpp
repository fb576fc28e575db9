/*
 * Builds one sidebar row from a copy of the device's config and keeps it in step with the store
 * through setConfig, refreshSelection, refreshLevel and refreshMixer, each redrawing only what it
 * covers. Clicks on the upper area select the device through the store, the pill toggles it, and
 * the cross or the context menu open a delete confirmation whose answer goes straight to the
 * store. The volume slider writes through the store and is faded and disabled, with a dash for its
 * number, when the device does not use the mixer. The row paints an accent plate when selected and
 * a fading hover plate otherwise.
 */
#include "UI/Window/DeviceRow.h"

#include "Model/RouterStore.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/HoverFade.h"
#include "UI/Controls/MessageFit.h"
#include "UI/Controls/MeterBar.h"
#include "UI/Controls/OnPill.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Controls/SymbolLabel.h"
#include "UI/Controls/VolumeSlider.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Symbols.h"
#include "UI/Style/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The upper part of the row acts as one borderless button that selects the device; the pill and
// the cross inside it take their own clicks.
class SelectArea : public QWidget {
public:
    SelectArea(std::function<void()> onClick, QWidget* parent)
        : QWidget(parent)
        , onClick_(std::move(onClick))
    {
    }

protected:
    // Only a left press arms the click; any other press disarms it, so a right press followed by a
    // left release does nothing.
    void mousePressEvent(QMouseEvent* e) override { pressed_ = e->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A click needs the arming press, a left release and the pointer still inside, so dragging
        // off the area cancels it; pressed_ clears on every release either way.
        const bool click
            = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        pressed_ = false;
        if (click)
            onClick_();
    }

private:
    std::function<void()> onClick_;
    bool pressed_ = false;
};

// The 22-point ring with the waveform in it, one point lower than the name line.
class RingIcon : public QWidget {
public:
    explicit RingIcon(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(22, 23);
        // Transparent to the mouse, so presses reach the SelectArea under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setSelected(bool selected)
    {
        if (selected == selected_)
            return;
        selected_ = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With half the 1.6 stroke outside the path, the ring spans 0 to 0.8+20.4+0.8=22 across
        // and 1 to 23 down, filling the widget with its top one point down.
        const QRectF circle(0.8, 1.8, 20.4, 20.4);
        p.setPen(QPen(selected_ ? Theme::accent() : Theme::white(0.18), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        const double side = SymbolButton::symbolSide(9);
        // The symbol is centred on the ring and turns accent along with it.
        Symbols::paint(p, QStringLiteral("waveform"),
            QRectF(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side),
            selected_ ? Theme::accent() : Theme::textDim());
    }

private:
    bool selected_ = false;
};

}

DeviceRow::DeviceRow(RouterStore& store, const VirtualDeviceConfig& cfg, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , cfg_(cfg)
    , hover_(new HoverFade(this, 0.12))
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    const Uuid id = cfg_.id;
    // The lambdas capture the id by value, so they address this device in the store without
    // reading cfg_.
    selectArea_ = new SelectArea([this, id] { store_.setSelectedID(id); }, this);
    ring_ = new RingIcon(selectArea_);
    name_ = new ElidedLabel(Fonts::system(12, QFont::DemiBold), Theme::text(), Qt::ElideRight, selectArea_);
    // The name ignores the mouse, so a press on it reaches the SelectArea and selects.
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    pill_ = new OnPill(
        cfg_.enabled, [this, id] { store_.toggleEnabled(id); }, selectArea_);
    deleteButton_ = new SymbolButton(QStringLiteral("xmark"), 8, Theme::white(0.35), selectArea_);
    deleteButton_->setFrame(QSize(14, 14));
    deleteButton_->setToolTip(QStringLiteral("删除这台设备"));
    connect(deleteButton_, &QAbstractButton::clicked, this, &DeviceRow::confirmDelete);
    meter_ = new MeterBar(selectArea_);

    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    nameLine->addWidget(name_);
    // At least 2 with the line's spacing on both sides: the layout adds the spacing once around a
    // spacer, and a merely expanding spacer would give up its width to a long name.
    nameLine->addSpacerItem(new QSpacerItem(6 + 2, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    nameLine->addWidget(pill_);
    nameLine->addWidget(deleteButton_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addLayout(nameLine);
    texts->addWidget(meter_);
    auto* selectRow = new QHBoxLayout(selectArea_);
    selectRow->setContentsMargins(0, 0, 0, 0);
    selectRow->setSpacing(9);
    selectRow->addWidget(ring_, 0, Qt::AlignTop);
    selectRow->addLayout(texts, 1);

    volumeLine_ = new QWidget(this);
    auto* speaker = new SymbolLabel(QStringLiteral("speaker.fill"), 8, Theme::textDim(), volumeLine_);
    slider_ = new VolumeSlider(volumeLine_);
    // refreshMixer fades the slider through this effect's opacity.
    slider_->setGraphicsEffect(new QGraphicsOpacityEffect(slider_));
    slider_->setOnChange([this, id](double volume) { store_.setDeviceVolume(id, volume); });
    volumeText_ = new StyledLabel(
        {}, Fonts::system(9, QFont::Normal, Fonts::Design::monospaced), Theme::textDim(), volumeLine_);
    // A fixed width keeps the slider's length the same as the text changes between, say, 5% and
    // 100%.
    volumeText_->setFixedWidth(32);
    volumeText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* volumeRow = new QHBoxLayout(volumeLine_);
    volumeRow->setContentsMargins(0, 0, 0, 0);
    volumeRow->setSpacing(6);
    volumeRow->addWidget(speaker, 0, Qt::AlignVCenter);
    volumeRow->addWidget(slider_, 1, Qt::AlignVCenter);
    volumeRow->addWidget(volumeText_, 0, Qt::AlignVCenter);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(9, 8, 9, 8);
    stack->setSpacing(7);
    stack->addWidget(selectArea_);
    stack->addWidget(volumeLine_);

    showConfig();
    // Seeding the opposite of the current state makes refreshSelection's comparison fail once, so
    // the ring is set even for an unselected row.
    shownSelected_ = !isSelected(); // draws the first state
    refreshSelection();
    refreshLevel();
    refreshMixer();
}

void DeviceRow::setConfig(const VirtualDeviceConfig& cfg)
{
    // An identical publication leaves the row untouched, so its labels are not redrawn.
    if (cfg == cfg_)
        return;
    cfg_ = cfg;
    showConfig();
}

void DeviceRow::showConfig()
{
    name_->setText(QString::fromStdString(cfg_.name));
    pill_->setOn(cfg_.enabled);
    meter_->setDimmed(!cfg_.enabled);
    showVolume();
}

void DeviceRow::showVolume()
{
    // The slider tops out at 1 while the text shows the stored value, so a volume of 1.5 shows a
    // full slider and 150%.
    slider_->setValue(std::min(cfg_.volume, 1.0));
    volumeText_->setText(mixer_ ? QString::asprintf("%.0f%%", cfg_.volume * 100) : QStringLiteral("—"));
}

void DeviceRow::refreshSelection()
{
    const bool selected = isSelected();
    // Only a change of marking repaints the ring and the plate.
    if (selected == shownSelected_)
        return;
    shownSelected_ = selected;
    // ring_ is always the RingIcon made in the constructor.
    static_cast<RingIcon*>(ring_)->setSelected(selected);
    update();
}

double DeviceRow::level() const
{
    // The bar shows the loudest value in the device's list; no entry, or only values at or below
    // zero, give 0, and {0.2, 0.7} gives 0.7.
    const auto it = store_.levels().find(cfg_.id);
    float loudest = 0;
    if (it != store_.levels().end())
        for (float v : it->second)
            loudest = std::max(loudest, v);
    return loudest;
}

void DeviceRow::refreshLevel()
{
    meter_->setValue(float(level()));
}

void DeviceRow::refreshMixer()
{
    // mixer_ decides the slider's state, its 0.35 fade and the tooltip, and showVolume reads it
    // too, so the volume is redrawn last.
    mixer_ = store_.usesMixer(cfg_.id);
    slider_->setEnabled(mixer_);
    static_cast<QGraphicsOpacityEffect*>(slider_->graphicsEffect())->setOpacity(mixer_ ? 1.0 : 0.35);
    volumeLine_->setToolTip(
        mixer_ ? QStringLiteral("设备总音量") : QStringLiteral("设备音量需要 BlackHole 混音模式"));
    showVolume();
}

bool DeviceRow::isSelected() const
{
    return store_.selectedID() == cfg_.id;
}

bool DeviceRow::hovering() const
{
    return hover_->hovering();
}

QString DeviceRow::shownName() const
{
    return name_->shownText();
}

void DeviceRow::confirmDelete()
{
    // At most one confirmation per row; the QPointer empties when the box closes and deletes
    // itself.
    if (confirmation_)
        return;
    // Parented to the window rather than the row, and freed on close through WA_DeleteOnClose.
    auto* box = new QMessageBox(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    // Plain text, so a device name is never read as markup.
    box->setTextFormat(Qt::PlainText);
    // The title stays one line short of where the box starts to wrap it, whatever the name.
    box->setText(MessageFit::oneLine(
        Message("删除设备").addQuoted(cfg_.name).add("？"), box->font(), ElidedLabel::nameWidth));
    const QString consequence = QStringLiteral("这台虚拟设备会从系统里移除，配置也会一起删掉。");
    box->setInformativeText(consequence);
    // A wrapping label asks only for its widest character; the box would wrap the sentence onto
    // three lines in a narrow column.
    if (auto* sentence = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        sentence->setMinimumWidth(sentence->fontMetrics().horizontalAdvance(consequence) + 1);
    QPushButton* remove = box->addButton(QStringLiteral("删除"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    // Cancel is both the default and the escape button, so Return or Escape never deletes.
    box->setDefaultButton(cancel);
    // The row goes with its device, so the answer holds only the store and the id.
    RouterStore* store = &store_;
    const Uuid id = cfg_.id;
    // The store is the connection's context, so the answer still reaches it after the row has been
    // deleted.
    connect(box, &QMessageBox::buttonClicked, store, [store, id, remove](QAbstractButton* chosen) {
        if (chosen == remove)
            store->deleteDevice(id);
    });
    confirmation_ = box;
    // open() returns at once; the answer arrives through buttonClicked.
    box->open();
}

void DeviceRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isSelected()) {
        p.setBrush(Theme::withOpacity(Theme::accent(), 0.16));
        p.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.35), 1));
    } else {
        // The hover plate's alpha is the theme's hover alpha times the fade's amount, so 0.05 at
        // an amount of 0.5 gives 0.025.
        p.setBrush(Theme::withOpacity(Theme::hover(), Theme::hover().alphaF() * hover_->amount()));
        p.setPen(Qt::NoPen);
    }
    p.drawRoundedRect(r, 8, 8);
}

void DeviceRow::enterEvent(QEnterEvent*)
{
    hover_->setHovering(true);
    // The cross brightens while the pointer is over the row and dims back when it leaves.
    deleteButton_->setColor(Theme::textDim());
}

void DeviceRow::leaveEvent(QEvent*)
{
    hover_->setHovering(false);
    deleteButton_->setColor(Theme::white(0.35));
}

void DeviceRow::contextMenuEvent(QContextMenuEvent* e)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("删除")), &QAction::triggered, this,
        [this] { QTimer::singleShot(0, this, &DeviceRow::confirmDelete); });
    // Tracked while open; the QPointer empties when the menu deletes itself on close.
    contextMenu_ = menu;
    menu->popup(e->globalPos());
}
