// The canvas proper: the three columns of cards under their headers, the footer and the dot grid,
// inside a scroll area. The wire overlay lies over the scrolled content, whose coordinates are the
// canvas space of drags and card rectangles.
#pragma once

#include <QScrollArea>

class AddPairButton;
class CanvasFooter;
class CanvasView;
class ChannelsColumn;
class ColumnHeader;
class DotGrid;
class MenuButton;
class MonitorsColumn;
class SourcesColumn;
class WireOverlay;

class CanvasArea : public QScrollArea {
    Q_OBJECT
public:
    CanvasArea(CanvasView& canvas, QWidget* parent = nullptr);

    // The scrolled content: the canvas coordinate space.
    QWidget* content() const { return content_; }
    WireOverlay* overlay() const { return overlay_; }

    DotGrid* grid() const { return grid_; }
    SourcesColumn* sources() const { return sources_; }
    ChannelsColumn* channels() const { return channels_; }
    MonitorsColumn* monitors() const { return monitors_; }
    ColumnHeader* header(int column) const { return headers_[column]; }
    MenuButton* addSourceButton() const { return addSource_; }
    AddPairButton* addPairButton() const { return addPair_; }
    MenuButton* addMonitorButton() const { return addMonitor_; }
    CanvasFooter* footer() const { return footer_; }
    int columnWidth() const { return columnWidth_; }

    // The width of each column for the width offered to the canvas area.
    static int columnWidth(double offered);
    // The three headers' subtitles.
    static QString sourcesSubtitle(size_t items, bool mixer);
    static QString channelsSubtitle(size_t pairs);
    static QString monitorsSubtitle(size_t enabled);

    // Brings everything in line with the store (a config publication or a change around it).
    void sync();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void setColumnWidth(int width);
    // A meter publication: meter values only.
    void syncLevels();
    void syncMonitorLevels();

    CanvasView& canvas_;
    QWidget* content_ = nullptr;
    DotGrid* grid_ = nullptr;
    ColumnHeader* headers_[3] {};
    MenuButton* addSource_ = nullptr;
    AddPairButton* addPair_ = nullptr;
    MenuButton* addMonitor_ = nullptr;
    SourcesColumn* sources_ = nullptr;
    ChannelsColumn* channels_ = nullptr;
    MonitorsColumn* monitors_ = nullptr;
    CanvasFooter* footer_ = nullptr;
    WireOverlay* overlay_ = nullptr;
    int columnWidth_ = 0;
};
