// The dashed box with a short hint that an empty canvas column shows.
#pragma once

#include <QWidget>

class QLabel;

class EmptyHint : public QWidget {
    Q_OBJECT
public:
    explicit EmptyHint(const QString& text, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* label_;
};
