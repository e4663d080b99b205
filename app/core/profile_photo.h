#pragma once

// The people's photos: one holder per photo address whose value is the image bytes once they
// have arrived, none before and after any failure. Addresses are server paths; the API client
// puts them under the configured server, so the token only ever goes there.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/async.h"
#include "core/state_container.h"

namespace kesto {

class ApiClient;

class ProfilePhotoNotifier : public Notifier<std::optional<QByteArray>> {
public:
    ProfilePhotoNotifier() : Notifier(std::nullopt) {}
    void deliver(std::optional<QByteArray> bytes) {
        if (!disposed_) setState(std::move(bytes));
    }
    void dispose() { disposed_ = true; }

private:
    bool disposed_ = false;
};

// True for the addresses the client fetches: server paths under "/api/".
bool isServerPhotoPath(const QString& address);

// The photo's bytes through the API client's streamed GET, gathered chunk by chunk; none on any
// failure. A gathering that stops early (a broken stream, `cancel` fired) cancels the stream.
QCoro::Task<std::optional<QByteArray>> fetchProfilePhoto(std::shared_ptr<ApiClient> api, QString address,
                                                         std::shared_ptr<CancelHandle> cancel = nullptr);

// Keyed by the photo address; members stay with the container. After a new photo its member is
// invalidated (`invalidateProfilePhoto`), so every avatar showing it loads it again.
extern const NotifierProviderFamily<ProfilePhotoNotifier, QString> profilePhotoProvider;
void invalidateProfilePhoto(Container& container, const QString& address);

}  // namespace kesto
