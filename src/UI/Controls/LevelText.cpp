#include "UI/Controls/LevelText.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QtMath>

LevelText::LevelText(const QFont& font, const QColor& color, int width, QWidget* parent)
    : QWidget(parent)
    , color_(color)
{
    setFont(font);
    // As tall as a label's one line of that font.
    setFixedSize(width, qCeil(QFontMetricsF(font).height()));
}

void LevelText::setText(const QString& text)
{
    if (text == text_.text())
        return;
    // The few numbers a meter shows are shaped once for every row that shows them.
    static QHash<QString, QStaticText> shaped;
    const QString key = font().key() + QLatin1Char('\n') + text;
    auto it = shaped.find(key);
    if (it == shaped.end()) {
        if (shaped.size() > 1024)
            shaped.clear();
        QStaticText made(text);
        made.setTextFormat(Qt::PlainText);
        made.prepare(QTransform(), font());
        it = shaped.insert(key, made);
    }
    text_ = *it;
    update();
}

void LevelText::paintEvent(QPaintEvent*)
{
    // Right-aligned and centred on the line, where a label aligned right and vertically centred
    // puts it.
    QPainter p(this);
    p.setPen(color_);
    const QFontMetricsF metrics(font());
    p.drawStaticText(QPointF(width() - text_.size().width(), (height() - metrics.height()) / 2), text_);
}
