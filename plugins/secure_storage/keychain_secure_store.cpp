#include "secure_storage/keychain_secure_store.h"

#include <QCoroSignal>
#include <memory>
#include <qt6keychain/keychain.h>

namespace kesto {

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};
using JobPtr = std::unique_ptr<QKeychain::Job, JobDeleter>;

// Runs one configured job to its end or the time limit.
QCoro::Task<void> runJob(QKeychain::Job* job, std::chrono::milliseconds timeout) {
    job->setAutoDelete(false);
    auto finished = qCoroSignalListener(job, &QKeychain::Job::finished, timeout);
    job->start();
    auto it = co_await finished.begin();
    if (it == finished.end()) throw SecureStoreError(QStringLiteral("보안 저장소가 응답하지 않습니다"));
}

[[noreturn]] void fail(const QKeychain::Job& job) {
    throw SecureStoreError(QStringLiteral("보안 저장소 오류 (%1): %2").arg(int(job.error())).arg(job.errorString()));
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeout)
    : service_(std::move(service)), timeout_(timeout) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    auto* raw = new QKeychain::ReadPasswordJob(service_);
    JobPtr holder(raw);
    raw->setKey(key);
    co_await runJob(raw, timeout_);
    if (raw->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (raw->error() != QKeychain::NoError) fail(*raw);
    co_return raw->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    auto* raw = new QKeychain::WritePasswordJob(service_);
    JobPtr holder(raw);
    raw->setKey(key);
    raw->setTextData(value);
    co_await runJob(raw, timeout_);
    if (raw->error() != QKeychain::NoError) fail(*raw);
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    auto* raw = new QKeychain::DeletePasswordJob(service_);
    JobPtr holder(raw);
    raw->setKey(key);
    co_await runJob(raw, timeout_);
    if (raw->error() != QKeychain::NoError && raw->error() != QKeychain::EntryNotFound) fail(*raw);
}

}  // namespace kesto
