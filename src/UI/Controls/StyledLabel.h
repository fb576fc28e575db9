// A text in one of the editor's fonts and colours. A wrap width makes it a paragraph of that width
// whose height follows its lines; without one it stays on one line at its natural width.
#pragma once

#include <QLabel>

class StyledLabel : public QLabel {
    Q_OBJECT
public:
    StyledLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    // Wraps onto as many lines as needed within the width.
    void setWrapWidth(int width);
};
