/*
 * Lays out one row: an orange warning capsule with a mute button, five hint items, a stretching
 * gap, and a run-state group made of a dot, a status label and a channel-count label. The whole
 * footer is drawn through a 75% opacity effect. sync() reads this canvas's config, status and
 * runtime from the store, and touches only the parts whose value changed. The constructor ends by
 * calling sync(), so the first paint already matches the store. The accessors report what is
 * shown, as plain texts and a colour.
 */
#include "UI/Canvas/CanvasFooter.h"

#include "Model/RouterStore.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Controls/SymbolLabel.h"
#include "UI/Controls/TextButton.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/SystemColors.h"
#include "UI/Style/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// Shared by the capsule's symbol and label, so both take the same slightly softened orange.
QColor warningInk() { return Theme::withOpacity(SystemColors::orange(), 0.9); }

}

// The orange capsule behind the unmuted-applications warning.
class CanvasFooter::Capsule : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = SystemColors::orange();
        fill.setAlphaF(0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // A corner radius of half the height makes both ends fully round: a capsule 20 high gets a
        // radius of 10.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

// The run state's 6-point dot.
class CanvasFooter::Dot : public QWidget {
public:
    explicit Dot(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(6, 6);
    }
    void setColor(const QColor& c)
    {
        // sync() calls this on every pass, so an unchanged colour returns early and skips a
        // repaint.
        if (c == color_)
            return;
        color_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(rect()));
    }

private:
    // Starts as an invalid QColor; the constructor's closing sync() sets it before the dot is
    // first shown.
    QColor color_;
};

CanvasFooter::CanvasFooter(CanvasView& canvas, QWidget* parent)
    : QWidget(parent)
    , canvas_(canvas)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    warning_ = new Capsule(this);
    auto* warn = new QHBoxLayout(warning_);
    warn->setContentsMargins(8, 3, 8, 3);
    warn->setSpacing(6);
    warn->addWidget(new SymbolLabel("speaker.wave.3.fill", 9, warningInk(), warning_), 0, Qt::AlignVCenter);
    warn->addWidget(new StyledLabel(QStringLiteral("系统输出仍在播放原声"), Fonts::system(9.5), warningInk(), warning_),
        0, Qt::AlignVCenter);
    mute_ = new TextButton(QStringLiteral("静音原声"), Fonts::system(9.5, QFont::DemiBold), Theme::accent(), warning_);
    // Only asks the store to mute. The capsule disappears on a later sync(), which shows it only
    // while muteSources is false.
    connect(mute_, &QAbstractButton::clicked, this,
        [this] { canvas_.store().setMuteSources(canvas_.configID(), true); });
    warn->addWidget(mute_, 0, Qt::AlignVCenter);
    // Hidden until sync() decides; the constructor's last step runs that check.
    warning_->hide();
    row->addWidget(warning_, 0, Qt::AlignVCenter);

    row->addWidget(hintItem("hand.draw", QStringLiteral("拖住圆点拖到目标圆点连线")), 0, Qt::AlignVCenter);
    row->addWidget(hintItem("circle.fill", QStringLiteral("点已连接的圆点可断开")), 0, Qt::AlignVCenter);
    row->addWidget(hintItem("option", QStringLiteral("按住 ⌥ 拖动 = 移动连线")), 0, Qt::AlignVCenter);
    row->addWidget(hintItem("cursorarrow.click.2", QStringLiteral("右键圆点选择接哪一路混音")), 0, Qt::AlignVCenter);
    row->addWidget(hintItem("plus.circle", QStringLiteral("右上角 + 添加来源或监听")), 0, Qt::AlignVCenter);

    // A gap of at least 12 with the row's spacing on both sides; the layout puts spacing only
    // between the items either side of a spacer, once.
    row->addSpacerItem(new QSpacerItem(12 + 16, 0, QSizePolicy::MinimumExpanding));

    auto* state = new QWidget(this);
    auto* line = new QHBoxLayout(state);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    dot_ = new Dot(state);
    status_ = new StyledLabel({}, Fonts::system(9.5), Theme::textDim(), state);
    channels_ = new StyledLabel({}, Fonts::system(9.5, QFont::Normal, Fonts::Design::monospaced), Theme::textDim(), state);
    line->addWidget(dot_, 0, Qt::AlignVCenter);
    line->addWidget(status_, 0, Qt::AlignVCenter);
    line->addWidget(channels_, 0, Qt::AlignVCenter);
    row->addWidget(state, 0, Qt::AlignVCenter);

    // Dims everything in the row, the warning capsule and the run-state dot included.
    auto* opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(0.75);
    setGraphicsEffect(opacity);
    sync();
}

QWidget* CanvasFooter::hintItem(const QString& symbol, const QString& text)
{
    auto* item = new QWidget(this);
    auto* line = new QHBoxLayout(item);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    line->addWidget(new SymbolLabel(symbol, 8, Theme::textDim(), item), 0, Qt::AlignVCenter);
    // A narrow canvas shortens the hints rather than the run state.
    auto* label = new ElidedLabel(Fonts::system(9.5), Theme::textDim(), Qt::ElideRight, item);
    label->setText(text);
    // Kept in creation order, which is the order the rows are added, so hints() returns the texts
    // in footer order.
    hints_.append(label);
    line->addWidget(label, 0, Qt::AlignVCenter);
    return item;
}

QColor CanvasFooter::colorOf(DeviceStatus::Kind kind)
{
    switch (kind) {
    case DeviceStatus::Kind::off:
        return SystemColors::secondaryLabel();
    case DeviceStatus::Kind::starting:
        return SystemColors::orange();
    case DeviceStatus::Kind::running:
        return SystemColors::green();
    case DeviceStatus::Kind::error:
        return SystemColors::red();
    }
    // Reached only if kind holds a value outside the four listed cases; it then falls back to the
    // "off" colour.
    return SystemColors::secondaryLabel();
}

void CanvasFooter::sync()
{
    RouterStore& store = canvas_.store();
    const auto cfg = store.config(canvas_.configID());
    // Shown only when the config exists, its sources are not muted, and it has at least one
    // monitor. A missing config hides the capsule.
    warning_->setVisible(cfg && !cfg->muteSources && !cfg->monitors.empty());

    const DeviceStatus status = canvas_.status();
    statusColor_ = colorOf(status.kind());
    dot_->setColor(statusColor_);
    // A status may quote a source's name: one line, and a long name shortened in its middle, so
    // that the footer keeps its height and the window its width.
    const QString label
        = ElidedLabel::oneLine(QString::fromStdString(status.label()), status_->fontMetrics());
    // Comparing first avoids a relayout and repaint when the text is unchanged.
    if (status_->text() != label)
        status_->setText(label);

    const auto runtime = store.runtimes().find(canvas_.configID());
    // With no runtime entry for this config the text is empty and the label is hidden. With 2
    // inputs and 16 outputs it reads "· 2 in / 16 out".
    const QString channels = runtime == store.runtimes().end()
        ? QString()
        : QStringLiteral("· %1 in / %2 out").arg(runtime->second.inputChannels).arg(runtime->second.outputChannels);
    if (channels_->text() != channels)
        channels_->setText(channels);
    channels_->setVisible(!channels.isEmpty());
}

QWidget* CanvasFooter::warning() const { return warning_; }

QString CanvasFooter::statusText() const { return status_->text(); }

// Visibility is checked relative to the footer itself, so the result does not depend on whether
// the window is on screen.
QString CanvasFooter::channelsText() const { return channels_->isVisibleTo(this) ? channels_->text() : QString(); }

QStringList CanvasFooter::hints() const
{
    QStringList list;
    for (const ElidedLabel* label : hints_)
        list << label->text();
    return list;
}
