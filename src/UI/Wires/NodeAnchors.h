// Where the cards are: each card registers itself under its anchor key ("src:", "pair:" or "mon:"
// followed by its identity), and the drawing pass resolves every registered card's rectangle in
// the canvas content's coordinates.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <map>

class NodeAnchors : public QObject {
    Q_OBJECT
public:
    explicit NodeAnchors(QObject* parent = nullptr);

    // A later registration under the same key replaces the earlier one.
    void set(const QString& key, QWidget* card);
    void remove(const QString& key);
    // Every live, visible card's rectangle in the coordinates of `space`.
    std::map<QString, QRectF> resolve(const QWidget* space) const;

signals:
    // A card came or went; the overlay repaints.
    void changed();

private:
    std::map<QString, QPointer<QWidget>> cards_;
};
