// The outcome of the last scene operation (saved, switched, exported, imported, or why it failed),
// as a short line under the sidebar's header, next to the scenes menu that set it off. It shows for
// a few seconds from the last outcome told (the same one told again starts them anew) or until
// clicked, and then clears the store's message, so the same outcome shows again the next time. It
// takes as few lines as the sentence allows, and never more than two, so the list below keeps its
// room: a long scene or file name is shortened in its middle, never the outcome or its cause.
#pragma once

#include "Model/StoreClock.h"
#include "UI/Controls/MessageLabel.h"

#include <memory>

class RouterStore;

class PresetMessageLine : public MessageLabel {
    Q_OBJECT
public:
    static constexpr StoreClock::Seconds shownFor { 6.0 };
    static constexpr int maximumLines = 2;

    explicit PresetMessageLine(RouterStore& store, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();

    RouterStore& store_;
    std::unique_ptr<StoreClock::Timer> hide_;
};
