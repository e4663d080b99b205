#pragma once

#include <QString>
#include <QStringList>

namespace kesto {

// What a compose form may start with.
struct MailComposeArgs {
    QStringList to;
    QString subject;
    QString body;
};

}  // namespace kesto
