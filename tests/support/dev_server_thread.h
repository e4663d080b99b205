#pragma once

// For the benches: the dev server made, run and ended on a thread of its own with its own event
// loop, so the loop a bench measures does only the client's work. Everything the bench asks of
// the server goes through `run`, which waits for the server's thread to do it.

#include <QObject>
#include <QThread>
#include <memory>
#include <type_traits>

#include "dev_server.h"

namespace kesto::test {

class DevServerThread {
public:
    DevServerThread() {
        thread_.setObjectName(QStringLiteral("dev-server"));
        home_.moveToThread(&thread_);
        thread_.start();
    }
    ~DevServerThread() {
        run([this] { server_.reset(); });
        thread_.quit();
        thread_.wait();
    }
    DevServerThread(const DevServerThread&) = delete;
    DevServerThread& operator=(const DevServerThread&) = delete;

    // Makes and starts the server on its thread; false when it did not start.
    bool start(const dev::DevServer::Options& options) {
        return run([this, options] {
            server_ = std::make_unique<dev::DevServer>();
            return server_->start(options);
        });
    }

    // `f` on the server's thread; its result once done.
    template <class F>
    auto run(F f) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        if constexpr (std::is_void_v<R>) {
            QMetaObject::invokeMethod(&home_, std::move(f), Qt::BlockingQueuedConnection);
        } else {
            R result{};
            QMetaObject::invokeMethod(&home_, [&] { result = f(); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }
    // `f(server)` on the server's thread.
    template <class F>
    auto withServer(F f) {
        return run([this, &f] { return f(*server_); });
    }

private:
    QThread thread_;
    QObject home_;  // lives on the thread: the target of the calls
    std::unique_ptr<dev::DevServer> server_;
};

}  // namespace kesto::test
