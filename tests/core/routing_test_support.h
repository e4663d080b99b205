#pragma once

// Small pieces the router and root-view tests share.

#include <QString>

#include "core/person.h"
#include "core/state_container.h"

namespace kesto::test {

inline UserProfile demoUser() {
    UserProfile u;
    u.id = QStringLiteral("u1");
    u.employeeNo = QStringLiteral("1001");
    u.name = QStringLiteral("김하나");
    return u;
}

// A state value a test sets by hand.
template <class T>
class Settable : public Notifier<T> {
public:
    explicit Settable(T initial = T{}) : Notifier<T>(std::move(initial)) {}
    void set(T v) { this->setState(std::move(v)); }
};

}  // namespace kesto::test
