#pragma once

// Shared pieces of the updater tests: notices as the dev server makes them, read back as the
// client reads them, and the log lines a test wants to see.

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "core/json.h"
#include "core/log.h"
#include "support/log_lines.h"
#include "update/update_notice.h"
#include "update_routes.h"

namespace kesto::test {

inline Json toJson(const QJsonObject& object) { return json::parse(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

// A release of version 2.0.1 for Windows with a small installer.
inline dev::DevRelease sampleRelease(const QString& version = QStringLiteral("2.0.1")) {
    dev::DevRelease r;
    r.version = version;
    r.notes = {QStringLiteral("첫째"), QStringLiteral("둘째")};
    r.installer = QByteArray("installer bytes ").repeated(64);
    return r;
}

inline dev::DevSigning signedWith(const dev::Ed25519KeyPair& key, std::optional<QString> keyId = std::nullopt) {
    dev::DevSigning s;
    s.key = key;
    s.keyId = std::move(keyId);
    return s;
}

// The manifest the client reads from the notice the server would send.
inline UpdateManifest manifestOf(const dev::DevRelease& release, const dev::DevSigning& signing) {
    return parseUpdateManifest(toJson(dev::DevUpdates::makeNotice(release, signing)));
}

}  // namespace kesto::test
