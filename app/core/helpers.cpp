/*
 * Supplies small shared services: names with a title, link opening, the version text, the download
 * of outside pictures and the picking of local ones. linkOpenerProvider passes addresses through
 * isOpenableLink before the engine's plug-in or the desktop gets them. externalImageLoaderProvider
 * creates an HTTP client, binds it and the build kind into a loader around fetchRemoteImage, and
 * closes the client on disposal.
 */
#include "core/helpers.h"

#include <QDesktopServices>

#include "core/async.h"
#include "core/async_value.h"
#include "core/build_config.h"
#include "core/log.h"
#include "core/platform_kind.h"
#include "engine/engine.h"
#include "url_launcher/url_launcher_plugin.h"

namespace kesto {

QString appendTitleToName(const QString& name, const std::optional<QString>& position, const std::optional<QString>& title) {
    // A blank title counts as absent: name "Kim", title " " and position "Manager" give "Kim
    // Manager".
    if (title && !title->trimmed().isEmpty()) return name + QLatin1Char(' ') + title->trimmed();
    if (position && !position->trimmed().isEmpty()) return name + QLatin1Char(' ') + position->trimmed();
    return name;
}

bool isOpenableLink(const QUrl& url) {
    const QString s = url.scheme().toLower();
    return url.isValid() && (s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto"));
}

const Provider<LinkOpener> linkOpenerProvider{"linkOpenerProvider", [](Ref&) -> LinkOpener {
    return [](const QUrl& url) {
        // Outside addresses could name local programs or files: only web and mail links open.
        if (!isOpenableLink(url)) return false;
        // Without a running engine, or without this plug-in in it, Qt's desktop handler takes the
        // address.
        if (auto* engine = engine::Engine::current()) {
            if (auto* p = engine->plugin<plugins::UrlLauncherPlugin>(QStringLiteral("url_launcher"))) return p->launch(url);
        }
        return QDesktopServices::openUrl(url);
    };
}};

const AsyncProvider<QString> appVersionProvider{"appVersionProvider", [](Ref&) -> QCoro::Task<QString> {
    // The package information of this build is its own version stamp.
    co_return QStringLiteral(KESTO_APP_VERSION);
}};

}  // namespace kesto

#include <QDir>
#include <QFileDialog>

#include "core/api_error.h"
#include "core/api_http.h"
#include "core/config.h"
#include "core/service_holders.h"

namespace kesto {

// The parameters are taken by value: the coroutine may stay suspended after the caller's own
// arguments are gone.
QCoro::Task<QByteArray> fetchRemoteImage(std::shared_ptr<HttpAdapter> client, bool release, QString address) {
    const QUrl url(address);
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        throw std::invalid_argument("외부 그림 주소가 아닙니다");
    if (release && scheme != QLatin1String("https")) throw std::invalid_argument("정식 빌드는 https 그림만 받습니다");
    HttpRequest request;
    request.url = url;
    // Asking for a stream lets the size be checked while the bytes arrive.
    request.form = HttpBodyForm::stream;
    HttpOptions options;
    options.receiveTimeout = std::chrono::seconds(20);
    auto cancel = std::make_shared<CancelHandle>();
    HttpResponse response = co_await client->fetch(request, options, cancel);
    if (response.status < 200 || response.status > 299) {
        // The body of a refused answer is not read, so its stream is cancelled before the throw.
        if (response.stream) response.stream->cancel(QStringLiteral("status"));
        throw ApiError(response.status, ApiError::defaultCode(), ApiError::defaultMessage());
    }
    QByteArray bytes;
    if (!response.stream) co_return response.body;
    try {
        while (auto chunk = co_await response.stream->next()) {
            bytes += *chunk;
            // Checked after each chunk, so the buffer exceeds the limit by one chunk at most;
            // exactly 10,485,760 bytes still pass.
            if (bytes.size() > kMaxExternalImageBytes) throw ApiError::network();
        }
    } catch (...) {
        // A failed read and the size error above both land here, so the stream is stopped before
        // the error goes on to the caller.
        response.stream->cancel(QStringLiteral("failed"));
        throw;
    }
    co_return bytes;
}

const Provider<std::optional<ExternalImageLoader>> externalImageLoaderProvider{
    "externalImageLoaderProvider", [](Ref& ref) -> std::optional<ExternalImageLoader> {
        if (ref.watch(platformKindProvider) == PlatformKind::web) return std::nullopt;
        const bool release = ref.watch(releaseBuildProvider);
        const HttpAdapterMaker& maker = ref.watch(adapterOverrideProvider);
        // A client of its own: no bearer token, no pinning; closed at once with the holder.
        std::shared_ptr<HttpAdapter> client = maker ? maker() : std::make_shared<HttpClient>();
        // Loaders already handed out still share this client object after disposal, but by then it
        // is closed.
        ref.onDispose([client] { client->close(true); });
        return ExternalImageLoader([client, release](QString address) { return fetchRemoteImage(client, release, address); });
    }};

namespace {
class DialogImagePicker final : public ImagePicker {
public:
    QStringList pickImages(QWidget* parent, bool multiple) override {
        const QString filter = QStringLiteral("그림 (*.png *.jpg *.jpeg *.gif *.webp *.bmp)");
        // From the user's home, not the folder the program was started in.
        if (multiple) return QFileDialog::getOpenFileNames(parent, QString(), QDir::homePath(), filter);
        const QString one = QFileDialog::getOpenFileName(parent, QString(), QDir::homePath(), filter);
        // Cancelling gives an empty string; without this test the caller would get a list holding
        // one empty path.
        return one.isEmpty() ? QStringList{} : QStringList{one};
    }
};
}  // namespace

const Provider<std::shared_ptr<ImagePicker>> imagePickerProvider{
    "imagePickerProvider", [](Ref&) -> std::shared_ptr<ImagePicker> { return std::make_shared<DialogImagePicker>(); }};

}  // namespace kesto
