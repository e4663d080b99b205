#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace kesto {

// What a compose form starts with; passed as the navigation's extra value to "/mail/compose".
struct MailComposeDraft {
    QStringList to{};
    QStringList cc{};
    QString subject{};
    QString body{};
    std::optional<QString> inReplyTo{};  // the answered mail's message identifier, in angle brackets
    QStringList droppedAttachmentNames{};  // a forwarded mail's attachments that are not sent along
};

}  // namespace kesto
