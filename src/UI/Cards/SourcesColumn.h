// The left canvas column: one source card per source of the device, up to three suggestions of
// playing applications that are not sources yet, and a hint when the device has no source. Also
// the source menus: the output dots' pair menu and the column header's add-source menu.
#pragma once

#include "Model/VirtualDeviceConfig.h"
#include "UI/Controls/MenuItem.h"
#include "UI/Wires/PortDot.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CanvasView;
class CardStack;
class EmptyHint;
class QVBoxLayout;
class RouterStore;
class SourceCard;
class SuggestionButton;

class SourcesColumn : public QWidget {
    Q_OBJECT
public:
    explicit SourcesColumn(CanvasView& canvas, QWidget* parent = nullptr);
    ~SourcesColumn() override;

    // Brings the cards in line with the device: cards of keys that stay are updated in place,
    // the others come and go.
    void sync(const VirtualDeviceConfig& cfg);

    SourceCard* card(const std::string& key) const;
    // The cards in column order.
    std::vector<SourceCard*> cards() const;
    // The suggestions shown, in order.
    std::vector<SuggestionButton*> suggestions() const;
    EmptyHint* hint() const { return hint_; }

    static constexpr int maxSuggestions = 3;

    // Both output dots' menu: put the source on each pair or take it off.
    static std::vector<PortDot::MenuEntry> sourcePortMenu(
        RouterStore& store, const VirtualDeviceConfig& cfg, const std::string& key);
    // The column header's add-source menu.
    static std::vector<MenuItem> sourcesMenu(RouterStore& store, const VirtualDeviceConfig& cfg);

private:
    static MenuItem sourceMenuEntry(
        RouterStore& store, const VirtualDeviceConfig& cfg, const std::string& key, const QString& title);
    void syncCards(const VirtualDeviceConfig& cfg);
    void syncSuggestions(const VirtualDeviceConfig& cfg);

    CanvasView& canvas_;
    QVBoxLayout* stack_;
    std::unique_ptr<CardStack> cards_;
    std::vector<SuggestionButton*> suggestions_; // a fixed pool, hidden when unused
    std::vector<std::string> suggestedKeys_;
    EmptyHint* hint_;
};
