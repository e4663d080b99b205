#pragma once

#include <QObject>
#include <memory>

namespace kesto {

class ObservableBase : public QObject {
    Q_OBJECT
signals:
    void changed();
};

// A value others watch: set() notifies through changed() only when the value really changes.
template <class T>
class Observable : public ObservableBase {
public:
    explicit Observable(T initial = T{}) : value_(std::move(initial)) {}
    const T& value() const { return value_; }
    void set(T v) {
        if (v == value_) return;
        value_ = std::move(v);
        emit changed();
    }

private:
    T value_;
};

using OptionalOffset = Observable<std::optional<double>>;

}  // namespace kesto
