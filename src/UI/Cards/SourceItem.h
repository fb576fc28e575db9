// The row model of one source card, identified by its source key, and how the canvas derives the
// list of them from a device.
#pragma once

#include "Model/VirtualDeviceConfig.h"

#include <QPixmap>
#include <QString>

#include <string>
#include <vector>

class RouterStore;

struct SourceItem {
    std::string key;
    QString title; // shown verbatim
    QString subtitle;
    QPixmap icon; // null: none
    bool isActive = false;

    // The item of one key, from the store's catalog.
    static SourceItem make(const RouterStore& store, const std::string& key);
    // The application's icon as the desktop shows the file at the path (cached per path).
    static QPixmap applicationIcon(const std::string& path);
};

// One item per key of the device's `allSourceKeys`, in that order.
std::vector<SourceItem> sourceItems(const RouterStore& store, const VirtualDeviceConfig& cfg);
