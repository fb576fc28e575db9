#include "App/QtAlerts.h"

#include <QMessageBox>
#include <QPushButton>

#include <vector>

QtAlerts::QtAlerts(std::function<QWidget*()> window)
    : window_(std::move(window))
{
}

size_t QtAlerts::runModal(const AlertRequest& alert)
{
    QMessageBox box(window_ ? window_() : nullptr);
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(alert.message));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    std::vector<QPushButton*> buttons;
    for (const auto& title : alert.buttons)
        buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::ActionRole));
    if (buttons.empty())
        buttons.push_back(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(buttons.front());
    // Qt finds no escape among buttons of the alert's own role; the last one changes nothing.
    box.setEscapeButton(buttons.back());
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return i;
    // Closed without a button (Escape): the last one, which changes nothing.
    return buttons.size() - 1;
}
