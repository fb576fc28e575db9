// A one-line text that never wraps: when it does not fit, it is shortened with an ellipsis at the
// end or in the middle. Line breaks and tabs in it show as blanks.
#pragma once

#include <QWidget>

class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(const QFont& font, const QColor& color, Qt::TextElideMode mode = Qt::ElideRight,
        QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    // The text as currently drawn.
    QString shownText() const;

    // The text as one line: line breaks, tabs and other control characters a pasted name may hold
    // become blanks. For every label that shows a name on one line.
    static QString oneLine(QString text);
    // oneLine(text) shortened with an ellipsis to at most `width` in the font, for a name inside a
    // menu, a list or a sentence, where nothing else keeps it on screen.
    static QString oneLine(const QString& text, const QFontMetrics& metrics, int width = nameWidth,
        Qt::TextElideMode mode = Qt::ElideMiddle);
    // The widest a name is shown in a menu, a list or a sentence.
    static constexpr int nameWidth = 360;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QString line_; // oneLine(text_)
    QColor color_;
    Qt::TextElideMode mode_;
};
