/*
 * Mirrors the store's scene message: the line is visible only while a message exists. Each change
 * replaces the timer with one on the store clock that clears the message after shownFor. A click
 * clears it at once. Clearing always goes through the store, not through this widget.
 */
#include "UI/Window/PresetMessageLine.h"

#include "Model/RouterStore.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Theme.h"

#include <QMouseEvent>

PresetMessageLine::PresetMessageLine(RouterStore& store, QWidget* parent)
    : MessageLabel(Fonts::system(10), Theme::textDim(), MessageFit::Lines::fewest, parent)
    , store_(store)
{
    setContentsMargins(14, 0, 14, 8);
    // Whatever it is given, the list below keeps its room.
    setMaximumLines(maximumLines);
    // As wide as the sidebar, however long the message.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&store_, &RouterStore::presetMessageChanged, this, &PresetMessageLine::refresh);
    refresh();
}

void PresetMessageLine::refresh()
{
    const auto& message = store_.presetMessage();
    setMessage(message.value_or(Message()));
    setVisible(message.has_value());
    // The previous timer is released before any new one is made, so only the timer for the latest
    // message is held.
    hide_.reset();
    if (message)
        hide_ = store_.clock().after(shownFor, [this] { store_.setPresetMessage(std::nullopt); });
}

void PresetMessageLine::mousePressEvent(QMouseEvent* event)
{
    // Accepted, so the press is not passed on to the widget beneath.
    event->accept();
    store_.setPresetMessage(std::nullopt);
}
