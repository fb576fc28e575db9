// The dashed accent button under the source cards that offers a playing application which is not a
// source of the device yet.
#pragma once

#include <QAbstractButton>

class SuggestionButton : public QAbstractButton {
    Q_OBJECT
public:
    // `name` is the application's name; the button reads "<name> 正在播放".
    explicit SuggestionButton(const QString& name, QWidget* parent = nullptr);

    void setName(const QString& name);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};
