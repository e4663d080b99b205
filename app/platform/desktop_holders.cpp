#include "platform/desktop_holders.h"

#include <QStringList>

namespace kesto {

const BackgroundHolder windowThemeSyncProvider{"windowThemeSyncProvider", [](Ref&) { return std::monostate{}; }};
const BackgroundHolder messageArrivalProvider{"messageArrivalProvider", [](Ref&) { return std::monostate{}; }};

QString chatWindowTitleFor(const CachedRoom& room, const std::optional<UserProfile>& account) {
    QString title = room.name.value_or(QString()).trimmed();
    if (title.isEmpty()) {
        // An unnamed room is called after its other members.
        QStringList names;
        for (const Person& p : room.members)
            if (!account || p.id != account->id) names << p.name;
        title = names.isEmpty() ? room.id : names.join(QStringLiteral(", "));
    }
    return title + QStringLiteral(" - KESTO v2");
}

}  // namespace kesto
