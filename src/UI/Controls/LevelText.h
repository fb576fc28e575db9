// The number beside a meter: one line of text at the right of a fixed box, in one of the editor's
// fonts and colours. It is drawn as a plain label draws it, but from a text shaped once (and kept
// for every number beside a meter) rather than on every paint, since meter ticks repaint it many
// times a second.
#pragma once

#include <QColor>
#include <QStaticText>
#include <QWidget>

class LevelText : public QWidget {
    Q_OBJECT
public:
    // The box is `width` wide and one line of the font tall.
    LevelText(const QFont& font, const QColor& color, int width, QWidget* parent = nullptr);

    QString text() const { return text_.text(); }
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QStaticText text_;
    QColor color_;
};
