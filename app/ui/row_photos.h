#pragma once

// The photos of a list's rows: a photo is asked for only when a row that shows it paints, kept
// small, and let go when no row lists its address any more. The model's painting reads photo();
// a photo arriving calls back with its address so the model repaints those rows.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <set>

namespace kesto {

class Container;

class RowPhotos {
public:
    // `owner` carries the bindings; `arrived` repaints the rows of an address.
    RowPhotos(QObject* owner, std::function<void(const QString& address)> arrived);
    void setContainer(Container* container);
    // The addresses the rows list now; others are dropped.
    void keepOnly(const std::set<QString>& addresses);
    // The photo for a painted row (null until it has come); asks for it the first time.
    QImage photo(const QString& address) const;

private:
    void watch(const QString& address) const;
    QObject* owner_;
    std::function<void(const QString&)> arrived_;
    Container* container_ = nullptr;
    std::set<QString> listed_;
    mutable std::map<QString, QPointer<QObject>> watches_;
    std::map<QString, QImage> photos_;
};

}  // namespace kesto
