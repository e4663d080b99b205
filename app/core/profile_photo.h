#pragma once

// The people's photos: one holder per photo address whose value is the image bytes once they
// have arrived, none before and after any failure. Addresses are server paths; the API client
// puts them under the configured server, so the token only ever goes there.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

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

// The photo's bytes through the API client's streamed GET; none on any failure.
QCoro::Task<std::optional<QByteArray>> fetchProfilePhoto(std::shared_ptr<ApiClient> api, QString address);

NotifierProvider<ProfilePhotoNotifier> profilePhotoProvider(const QString& address);

}  // namespace kesto
