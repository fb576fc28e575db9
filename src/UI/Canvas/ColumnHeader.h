// The header above a canvas column: its title with the column's add control on the right, and a
// one-line subtitle below.
#pragma once

#include <QWidget>

class ElidedLabel;
class QLabel;

class ColumnHeader : public QWidget {
    Q_OBJECT
public:
    // The add control (may be null) becomes the header's child.
    ColumnHeader(const QString& title, QWidget* addControl, QWidget* parent = nullptr);

    void setSubtitle(const QString& subtitle);
    QString title() const;
    QString subtitle() const;
    QWidget* addControl() const { return addControl_; }

private:
    QLabel* title_;
    ElidedLabel* subtitle_;
    QWidget* addControl_;
};
