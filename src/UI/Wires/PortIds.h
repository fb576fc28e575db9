// The text forms of port ids and card anchor keys, shared by the cards that carry the dots, the
// drawing pass and the linking handlers. A port id is kind, identity and side joined by ":"; pair
// and monitor identities are upper-case UUID texts.
#pragma once

#include "Platform/Uuid.h"

#include <QString>

#include <string>

namespace PortIds {

inline QString side(int channel)
{
    return QStringLiteral(":") + QString::number(channel);
}

inline QString sourceOutput(const std::string& key, int channel)
{
    return QStringLiteral("srcOut:") + QString::fromStdString(key) + side(channel);
}
inline QString pairInput(const Uuid& pair, int side_)
{
    return QStringLiteral("pairIn:") + QString::fromStdString(pair.string()) + side(side_);
}
inline QString pairOutput(const Uuid& pair, int side_)
{
    return QStringLiteral("pairOut:") + QString::fromStdString(pair.string()) + side(side_);
}
inline QString monitorInput(const Uuid& monitor, int side_)
{
    return QStringLiteral("monIn:") + QString::fromStdString(monitor.string()) + side(side_);
}

inline QString sourceCard(const std::string& key)
{
    return QStringLiteral("src:") + QString::fromStdString(key);
}
inline QString pairCard(const Uuid& pair)
{
    return QStringLiteral("pair:") + QString::fromStdString(pair.string());
}
inline QString monitorCard(const Uuid& monitor)
{
    return QStringLiteral("mon:") + QString::fromStdString(monitor.string());
}

}
