#include "core/profile_photo.h"

#include "core/api_client.h"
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

QCoro::Task<std::optional<QByteArray>> fetchProfilePhoto(std::shared_ptr<ApiClient> api, QString address,
                                                         std::shared_ptr<CancelHandle> cancel) {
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
    std::shared_ptr<HttpBodyStream> stream;
    try {
        HttpResponse response = co_await api->getStream(path, query, std::move(cancel));
        stream = response.stream;
        if (!stream) co_return std::nullopt;
        QByteArray bytes;
        while (std::optional<QByteArray> chunk = co_await stream->next()) bytes += *chunk;
        stream.reset();
        if (bytes.isEmpty()) co_return std::nullopt;
        co_return bytes;
    } catch (const std::exception& e) {
        // Stopped before the end: the connection is let go before the failure becomes none.
        if (stream) stream->cancel(QStringLiteral("photo not read to the end"));
        logDebugLine(QStringLiteral("photo:"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

const NotifierProviderFamily<ProfilePhotoNotifier, QString> profilePhotoProvider{
    "profilePhotoProvider",
    [](Ref& ref, const QString& address) {
        auto n = std::make_shared<ProfilePhotoNotifier>();
        std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
        std::weak_ptr<ProfilePhotoNotifier> weak = n;
        ref.onDispose([weak] {
            if (auto self = weak.lock()) self->dispose();
        });
        // The build's scope cancels the exchange when the member is invalidated or goes.
        ref.scope().start(
            [](std::weak_ptr<ProfilePhotoNotifier> weak, std::shared_ptr<ApiClient> api, QString address,
               std::shared_ptr<CancelHandle> cancel) -> QCoro::Task<void> {
                std::optional<QByteArray> bytes = co_await fetchProfilePhoto(std::move(api), std::move(address), std::move(cancel));
                if (auto self = weak.lock()) self->deliver(std::move(bytes));
            }(weak, std::move(api), address, ref.scope().cancelHandle()),
            QStringLiteral("profile photo"));
        return n;
    },
    [](const QString& address) { return address.toStdString(); }, FamilyLife::keptAlive};

void invalidateProfilePhoto(Container& container, const QString& address) {
    const auto member = profilePhotoProvider(address);
    // A member nobody built yet loads fresh when first read.
    if (container.exists(member)) container.invalidate(member);
}

}  // namespace kesto
