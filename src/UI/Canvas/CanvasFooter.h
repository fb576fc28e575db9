// The line under the canvas columns: a warning while the tapped applications still play through
// the speakers beside a monitor, five short usage hints, and the device's run state.
#pragma once

#include "Model/DeviceStatus.h"

#include <QWidget>

class CanvasView;
class ElidedLabel;
class QLabel;
class TextButton;

class CanvasFooter : public QWidget {
    Q_OBJECT
public:
    explicit CanvasFooter(CanvasView& canvas, QWidget* parent = nullptr);

    // Follows the device's config, status and runtime.
    void sync();

    QWidget* warning() const;
    TextButton* muteButton() const { return mute_; }
    QString statusText() const;
    QString channelsText() const;
    QColor statusColor() const { return statusColor_; }
    // The hint texts in footer order.
    QStringList hints() const;

    // The run state's dot colour.
    static QColor colorOf(DeviceStatus::Kind kind);

private:
    class Capsule;
    class Dot;

    QWidget* hintItem(const QString& symbol, const QString& text);

    CanvasView& canvas_;
    Capsule* warning_;
    TextButton* mute_;
    QList<ElidedLabel*> hints_;
    Dot* dot_;
    QLabel* status_;
    QLabel* channels_;
    QColor statusColor_;
};
