#pragma once

// Attachments and inline pictures of intranet documents (approvals, notices), which the server
// relays under "/api/intranet-files/".

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace kesto {

struct IntranetAttachment {
    QString id;
    QString name;
    std::int64_t size = 0;
    bool operator==(const IntranetAttachment&) const = default;
};

// Strict percent-decoding of a path segment: a "%" without two hex digits, a character outside
// ASCII, or bytes that are not UTF-8, fail.
std::optional<QString> percentDecode(const QString& encoded);

// "/api/intranet-files/" and the id as one encoded path segment.
QString intranetFilePath(const QString& id);

// The file id of an inline picture's source, or none when the source is not one of ours: only
// a relative "/api/intranet-files/<id>" without scheme or host, whose percent-decoded id is a
// valid file id (so never "." or ".." and never a slash).
std::optional<QString> intranetImageFileId(const QString& source);

// The refusal of a picture source that is not an intranet file.
class IntranetImageRefused : public std::invalid_argument {
public:
    IntranetImageRefused() : std::invalid_argument("KESTO 첨부 그림이 아닙니다") {}
    static QString text() { return QStringLiteral("KESTO 첨부 그림이 아닙니다"); }
};

}  // namespace kesto
