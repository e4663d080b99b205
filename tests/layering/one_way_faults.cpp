// Checked by the one-way test: each line below does a job a second way and must be named.
#include <QTimer>
QTimer::singleShot(250, this, [] {});
QtConcurrent::run(work);
co_await qCoro(socket, &QWebSocket::disconnected, limit);
const QDateTime now = QDateTime::currentDateTimeUtc();
class RoomSearchState : public QObject {
signals:
};
label->setFont(theme.font(12, 400));
QTimer* limit = new QTimer(this);
// Lines that are the one way, or only talk about the others, pass:
QTimer::singleShot(0, this, [] {});  // QTimer::singleShot(250, ...) would wait
class RoomSearchView : public QWidget {
signals:
};
label->setFont(theme.font(TextRole::bodySmall));
co_await qCoro(reply.get(), &QNetworkReply::finished);
