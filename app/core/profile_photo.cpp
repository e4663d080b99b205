#include "core/profile_photo.h"

#include "core/api_client.h"
#include "core/async.h"
#include "core/log.h"
#include "core/service_holders.h"

namespace kesto {

bool isServerPhotoPath(const QString& address) {
    // Only a path on our own server: an absolute address elsewhere would carry the token away.
    if (!address.startsWith(QLatin1String("/api/")) || address.contains(QLatin1String("//"))) return false;
    for (const QString& part : address.split(QLatin1Char('/')))
        if (part == QLatin1String("..") || part == QLatin1String(".")) return false;
    return true;
}

QCoro::Task<std::optional<QByteArray>> fetchProfilePhoto(std::shared_ptr<ApiClient> api, QString address) {
    if (!api || !isServerPhotoPath(address)) co_return std::nullopt;
    // The address may carry a query (a cache-busting version); it goes as the query.
    const qsizetype q = address.indexOf(QLatin1Char('?'));
    ApiQuery query;
    QString path = address;
    if (q >= 0) {
        for (const QString& pair : address.mid(q + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            query.push_back({eq < 0 ? pair : pair.left(eq), eq < 0 ? QString() : pair.mid(eq + 1)});
        }
        path = address.left(q);
    }
    try {
        HttpResponse response = co_await api->getStream(path, query);
        if (!response.stream) co_return std::nullopt;
        QByteArray bytes = co_await response.stream->readAll();
        if (bytes.isEmpty()) co_return std::nullopt;
        co_return bytes;
    } catch (const std::exception& e) {
        logDebugLine(QStringLiteral("photo:"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

NotifierProvider<ProfilePhotoNotifier> profilePhotoProvider(const QString& address) {
    return NotifierProvider<ProfilePhotoNotifier>("profilePhotoProvider(" + address.toStdString() + ")", [address](Ref& ref) {
        auto n = std::make_shared<ProfilePhotoNotifier>();
        std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
        std::weak_ptr<ProfilePhotoNotifier> weak = n;
        ref.onDispose([weak] {
            if (auto self = weak.lock()) self->dispose();
        });
        runDetached(
            [](std::weak_ptr<ProfilePhotoNotifier> weak, std::shared_ptr<ApiClient> api, QString address) -> QCoro::Task<void> {
                std::optional<QByteArray> bytes = co_await fetchProfilePhoto(std::move(api), std::move(address));
                if (auto self = weak.lock()) self->deliver(std::move(bytes));
            }(weak, std::move(api), address),
            QStringLiteral("profile photo"));
        return n;
    });
}

}  // namespace kesto
