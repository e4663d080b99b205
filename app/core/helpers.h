#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

#include "core/async_value.h"
#include "core/json.h"
#include "core/state_container.h"

class QWidget;

namespace kesto {

// A JSON list (absent or null: empty) read item by item; every element must be an object.
template <class T, class Reader>
std::vector<T> readJsonList(const Json* value, Reader reader) {
    std::vector<T> out;
    if (!value || value->is_null()) return out;
    if (!value->is_array()) throw FormatError("expected a JSON list");
    out.reserve(value->size());
    for (const Json& item : *value) {
        if (!item.is_object()) throw FormatError("expected a JSON object in the list");
        out.push_back(reader(item));
    }
    return out;
}

// "name title", else "name position", else the name (the appended text trimmed).
QString appendTitleToName(const QString& name, const std::optional<QString>& position, const std::optional<QString>& title);

// Opens an address with the desktop's handler; only http, https and mailto are handed on.
using LinkOpener = std::function<bool(const QUrl&)>;
bool isOpenableLink(const QUrl& url);
extern const Provider<LinkOpener> linkOpenerProvider;

// The installed version text ("" when unknown), read once per process.
extern const AsyncProvider<QString> appVersionProvider;

}  // namespace kesto

namespace kesto {

// Fetches an outside picture (mail bodies): the bytes, or a failure. None on the web platform.
using ExternalImageLoader = std::function<QCoro::Task<QByteArray>(QString address)>;
extern const Provider<std::optional<ExternalImageLoader>> externalImageLoaderProvider;

class HttpAdapter;
// The picture fetch over a given client: http(s) only (https only in a release build), 2xx only,
// at most 10 MiB.
QCoro::Task<QByteArray> fetchRemoteImage(std::shared_ptr<HttpAdapter> client, bool release, QString address);
inline constexpr qint64 kMaxExternalImageBytes = 10'485'760;

// The one image-picker service object (chat and mail attachments pick pictures through it).
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    // Local paths of the chosen pictures; empty when the user cancels.
    virtual QStringList pickImages(QWidget* parent, bool multiple) = 0;
};
extern const Provider<std::shared_ptr<ImagePicker>> imagePickerProvider;

}  // namespace kesto
