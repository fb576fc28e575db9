// One warning strip of the canvas banner: an orange symbol, a title over a detail line, a flexible
// gap and the strip's buttons, on an orange tint. The detail wraps where the strip is narrow; a
// file or other name in it is shortened before any of its sentence is lost.
#pragma once

#include "Model/Message.h"
#include "UI/Controls/ControlButton.h"

#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;
class QHBoxLayout;
class MessageLabel;
class StyledLabel;

class BannerStrip : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString symbol;
        double symbolPoints = 13; // the inherited default size
        bool alignTop = true; // else children centred vertically
        QMargins padding;
        int textSpacing = 2;
        double titlePoints = 12;
        double detailPoints = 11;
        double tint = 0.12; // opacity of the orange background
        bool divider = false; // a line along the bottom edge
    };
    struct Action {
        QString title;
        std::function<void()> run;
        ControlButton::Style style = ControlButton::Style::bordered;
    };

    BannerStrip(const Look& look, const QString& title, const QString& detail, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setDetail(const Message& detail);
    QString title() const;
    QString detail() const;
    QWidget* detailLabel() const;
    // Replaces the buttons, unless the same titles are shown already.
    void setActions(std::vector<Action> actions);
    // The shown button titles, in order, and the button of a title.
    QStringList buttonTitles() const;
    ControlButton* button(const QString& title) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
    StyledLabel* title_;
    MessageLabel* detail_;
    QHBoxLayout* buttons_;
    std::vector<ControlButton*> shown_;
};
