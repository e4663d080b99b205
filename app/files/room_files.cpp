/*
 * Fetches a room's file messages page by page and shows them as a list with download buttons.
 * RoomFilesViewState owns the loaded messages and the loading, error and has-more flags; after
 * each change it notifies, and RoomFilesView::refresh derives from them which of its stacked boxes
 * to show. The list holds only ids, which buildRow looks up again in the state to make a row.
 * Control returns through the retry and footer buttons, which both call loadMore. RoomFilesPage
 * wraps the view for a route of its own and builds it once the session and the room are both
 * there.
 */
#include "files/room_files.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/api_client.h"
#include "core/api_error.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/service_holders.h"
#include "files/file_card.h"
#include "files/file_row.h"
#include "link/file_service.h"
#include "link/chat_session.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/format.h"
#include "ui/paint_utils.h"
#include "ui/progress_ring.h"
#include "ui/reordering_list.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/toast.h"

namespace kesto {

namespace {
// Begins with a control character to keep the footer's list item apart from message ids. refresh()
// appends the footer's look to it, so buildRow tests for the prefix and not for equality.
const QString kFooter = QStringLiteral("\x01footer");
constexpr int kRowHeight = 88;  // two lines of name and two of details
}  // namespace

// A missing or null field keeps its default, so "{}" is a valid reply: no files and no further
// page. A field of the wrong type throws FormatError, which load() turns into a visible error.
RoomFilesReply RoomFilesReply::fromJson(const Json& json) {
    RoomFilesReply reply;
    if (!json.is_object()) throw FormatError("room files: not an object");
    if (auto it = json.find("files"); it != json.end() && !it->is_null()) {
        if (!it->is_array()) throw FormatError("room files: files is not a list");
        for (const Json& m : *it) reply.files.push_back(ChatMessage::fromJson(m));
    }
    if (auto it = json.find("hasMore"); it != json.end() && !it->is_null()) {
        if (!it->is_boolean()) throw FormatError("room files: hasMore is not a truth value");
        reply.hasMore = it->get<bool>();
    }
    return reply;
}

QCoro::Task<RoomFilesReply> RoomFilesApi::fetchRoomFiles(std::shared_ptr<ApiClient> api, QString roomId,
                                                          std::optional<std::int64_t> before) {
    ApiQuery query;
    if (before) query.push_back({QStringLiteral("before"), QString::number(*before)});
    query.push_back({QStringLiteral("limit"), QStringLiteral("50")});
    // The id is encoded as one path segment, so a "/" inside it cannot change the route.
    const Json body = co_await api->get(QStringLiteral("/api/rooms/") + encodePathSegment(roomId) + QStringLiteral("/files"), query);
    co_return RoomFilesReply::fromJson(body);
}

// Either the server's flag or the date is enough. A file without a valid expiry date expires by
// the flag alone, and one whose expiry equals `now` is not expired yet.
bool isRoomFileExpired(const ChatFile& file, const QDateTime& now) {
    return file.expired || (file.expiresAt.isValid() && file.expiresAt < now);
}

// ---- state -----------------------------------------------------------------------------------

RoomFilesViewState::RoomFilesViewState(Container& container, QString roomId, QObject* parent)
    : QObject(parent), container_(container), roomId_(std::move(roomId)) {
    // The first page is requested on construction, while `files_` is still empty, so it goes out
    // without `before`.
    loadMore();
}

// Does not test for a load already under way; the view keeps to one at a time by disabling the
// footer's button and hiding the retry box while loading() is true.
void RoomFilesViewState::loadMore() { scope_.start(load(), QStringLiteral("파일함")); }

// Loads one page and appends it. Observers are notified twice: at the start, with loading set and
// the old error gone, and at the end, whether the page arrived or failed. A failure leaves
// `files_` and `hasMore_` as they were, so the next call asks for the same page again.
QCoro::Task<void> RoomFilesViewState::load() {
    LifeGuard alive = scope_.guard();
    loading_ = true;
    error_.reset();
    changes.notify();
    std::optional<std::int64_t> before;
    // The last message held is the cursor: if its seq is 120, the next request carries before=120.
    // Reordering `files_` would therefore change which page is fetched.
    if (!files_.empty()) before = files_.back().seq;
    try {
        RoomFilesReply reply = co_await RoomFilesApi::fetchRoomFiles(container_.read(apiClientProvider), roomId_, before);
        // This object may have been destroyed during the wait. The guard is tested before any
        // member is touched, here and in both handlers.
        if (!alive) co_return;
        for (ChatMessage& m : reply.files) files_.push_back(std::move(m));
        hasMore_ = reply.hasMore;
        loading_ = false;
    } catch (const ApiError& e) {
        if (!alive) co_return;
        error_ = e.message();
        loading_ = false;
    } catch (const FormatError&) {
        // A page of the wrong shape: shown like a failed call, so the box does not spin for ever.
        if (!alive) co_return;
        error_ = ApiError::defaultMessage();
        loading_ = false;
    }
    changes.notify();
}

// ---- a row -----------------------------------------------------------------------------------

namespace {

// One file's row: type tile, name, details and a download button. `m.file` must be set, since the
// constructor dereferences it at once; buildRow checks that first. `expired` is fixed at
// construction, so a row changes its look only by being built anew.
class RoomFileRow : public QWidget {
public:
    RoomFileRow(Container& container, const ChatMessage& m, const QString& sender, bool expired,
                std::shared_ptr<ChatSession> session, QWidget* parent)
        : QWidget(parent) {
        const ChatFile& f = *m.file;
        setObjectName(QStringLiteral("room-file-") + f.id);
        const AppTheme& theme = themeOf(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 12, 8);
        row->setSpacing(12);
        const bool image = m.kind == QLatin1String("image");
        auto* tile = new FileTypeTile(image ? fileglyph::picture : fileglyph::file, {&AppPalette::accentSoft, &AppPalette::onAccentSoft},
                                      36, 10, 18, this);
        tile->setDimmed(expired);
        row->addWidget(tile, 0, Qt::AlignVCenter);
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        auto* title = new TextBlock(f.name.isEmpty() ? QStringLiteral("파일") : f.name, theme.font(TextRole::titleSmall),
                                    expired ? &AppPalette::textTertiary : &AppPalette::textPrimary, this);
        title->setObjectName(QStringLiteral("room-file-name"));
        title->setMaximumLines(2);
        col->addWidget(title);
        QFont figures = theme.font(TextRole::bodySmall);
        // An expired file shows the notice in place of size, sender and date. The date is
        // converted to local time before formatting, so it can differ from the UTC day.
        const QString subtitle = expired ? QStringLiteral("보관 기간이 지났습니다")
                                         : formatFileSize(f.size) + QStringLiteral(" · ") + sender + QStringLiteral(" · ") +
                                               m.createdAt.toLocalTime().toString(QStringLiteral("yyyy.MM.dd"));
        auto* sub = new TextBlock(subtitle, figures, &AppPalette::textSecondary, this);
        sub->setObjectName(QStringLiteral("room-file-subtitle"));
        sub->setMaximumLines(2);
        col->addWidget(sub);
        row->addLayout(col, 1);
        // An expired row ends here, without a download button.
        if (expired) return;
        FileRowItem item;
        item.key = downloadKeyOf(f.id);
        item.size = f.size;
        // A copy, because `f` refers into the state's vector, whose elements move when a later
        // page makes it grow.
        const ChatFile file = f;
        Container* c = &container;
        item.download = [c, file](DownloadProgress progress, std::shared_ptr<CancelHandle> cancel) -> QCoro::Task<QString> {
            // Read when the download starts, not when the row is built, so the service of that
            // moment is used. Having none is reported as a network error.
            std::shared_ptr<FileService> files = c->read(fileServiceProvider);
            if (!files) throw ApiError::network();
            const DownloadFolder folder = c->read(downloadFolderProvider);
            co_return co_await files->downloadAttachment(file, folder, std::move(progress), std::move(cancel));
        };
        // The row may be gone by the time the download ends; the message is then left out.
        QPointer<QWidget> self = this;
        item.onSaved = [self](const QString& path) {
            if (self) showSnackMessage(self, QStringLiteral("저장했습니다: ") + path, std::nullopt);
        };
        auto* button = new FileRowDownloadButton(container, std::move(item), QStringLiteral("room-file-download-") + f.id, 32, this);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
};

}  // namespace

// ---- the view --------------------------------------------------------------------------------

RoomFilesView::RoomFilesView(Container& container, RoomWithMembers room, std::shared_ptr<ChatSession> session,
                             std::function<void()> close, bool pageMode, bool bordered, QWidget* parent)
    : QWidget(parent), container_(container), room_(std::move(room)), session_(std::move(session)), pageMode_(pageMode),
      bordered_(bordered) {
    setObjectName(pageMode ? QStringLiteral("room-files-page") : QStringLiteral("room-files-panel"));
    // Only the side panel has a fixed width and a header with title and close button; on a page,
    // RoomFilesPage supplies the title row.
    if (!pageMode) setFixedWidth(300);
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    // The one pixel on the left leaves room for the line that paintEvent draws there.
    col->setContentsMargins(bordered && !pageMode ? 1 : 0, 0, 0, 0);
    col->setSpacing(0);
    if (!pageMode) {
        auto* header = new QHBoxLayout;
        header->setContentsMargins(16, 8, 8, 8);
        auto* title = new TextBlock(QStringLiteral("파일함"), theme.font(TextRole::titleMedium), &AppPalette::textPrimary, this);
        title->setObjectName(QStringLiteral("room-files-title"));
        header->addWidget(title, 1);
        auto* closeButton = new AppIconButton(glyph::close, QStringLiteral("닫기"), 36, 20, &AppPalette::textPrimary, this);
        closeButton->setObjectName(QStringLiteral("room-files-close"));
        connect(closeButton, &QAbstractButton::clicked, this, [close] {
            if (close) close();
        });
        header->addWidget(closeButton);
        col->addLayout(header);
    }
    col->addWidget(new Divider(Qt::Horizontal, this));

    auto* bodyHost = new QWidget(this);
    // Holds the list, the ring, the error box and the empty box, of which one shows at a time;
    // refresh() picks it.
    body_ = new QStackedLayout(bodyHost);
    list_ = new ReorderingList([this](int index, QWidget* reuse) { return buildRow(index, reuse); },
                               ReorderingList::Options{kRowHeight, {}, false, 250}, bodyHost);
    list_->setObjectName(QStringLiteral("room-files-list"));
    body_->addWidget(list_);
    ringBox_ = new QWidget(bodyHost);
    auto* ringLayout = new QVBoxLayout(ringBox_);
    ringLayout->addWidget(new ProgressRing(24, ringBox_), 0, Qt::AlignCenter);
    body_->addWidget(ringBox_);
    errorBox_ = new QWidget(bodyHost);
    auto* errorLayout = new QVBoxLayout(errorBox_);
    errorLayout->addStretch();
    errorText_ = new TextBlock(QString(), theme.font(KitText::secondary), &AppPalette::dangerText, errorBox_);
    errorText_->setObjectName(QStringLiteral("room-files-error"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(errorText_);
    auto* retry = new AppButton(ButtonKind::text, QStringLiteral("다시 시도"), errorBox_);
    retry->setObjectName(QStringLiteral("room-files-retry"));
    errorLayout->addWidget(retry, 0, Qt::AlignCenter);
    errorLayout->addStretch();
    body_->addWidget(errorBox_);
    emptyBox_ = new EmptyState(fileglyph::file, QStringLiteral("파일이 없어요"), QString(), nullptr, bodyHost);
    body_->addWidget(emptyBox_);
    col->addWidget(bodyHost, 1);

    // Created after the widgets and before the binding, because refresh() uses both the state and
    // the boxes. As a child of the view it is deleted with it.
    state_ = new RoomFilesViewState(container_, room_.room.id, this);
    connect(retry, &QAbstractButton::clicked, state_, &RoomFilesViewState::loadMore);
    bindViewAll(this, [this] { refresh(); }, state_->changes);
}

// Searches the members as they were when the view was built. A sender who is not among them, such
// as someone who has left the room, gets the placeholder name.
QString RoomFilesView::senderName(const QString& id) const {
    for (const UserRow& u : room_.members)
        if (u.id == id) return u.name;
    return QStringLiteral("알 수 없음");
}

// Loaded rows take precedence: once there is one, loading and errors appear in the footer and the
// list stays in view. Without rows the order is ring, error, empty box. Messages without a file
// are skipped. The footer is added only if there is an error or another page, so a fully loaded
// list ends with its last file.
void RoomFilesView::refresh() {
    QStringList ids;
    for (const ChatMessage& m : state_->files())
        if (m.file) ids << m.id;
    if (!ids.isEmpty()) {
        // The footer's identity names its look, so only the footer is built anew when it changes
        // (the file rows and the scroll position stay).
        if (state_->error() || state_->hasMore())
            ids << kFooter + (state_->loading() ? QStringLiteral("-loading") : QStringLiteral("-idle")) +
                       (state_->error() ? QStringLiteral("-error:") + *state_->error() : QString());
        list_->setItems(ids);
        body_->setCurrentWidget(list_);
    } else if (state_->loading()) {
        body_->setCurrentWidget(ringBox_);
    } else if (state_->error()) {
        errorText_->setText(*state_->error());
        body_->setCurrentWidget(errorBox_);
    } else {
        body_->setCurrentWidget(emptyBox_);
    }
}

// Makes a new widget on each call and ignores the one offered for reuse. The index is resolved
// through the list's ids; an index out of range gives an empty id.
QWidget* RoomFilesView::buildRow(int index, QWidget*) {
    const QString id = list_->items().value(index);
    const AppTheme& theme = themeOf(this);
    if (id.startsWith(kFooter)) {
        auto* footer = new QWidget;
        auto* col = new QVBoxLayout(footer);
        col->setContentsMargins(12, 4, 12, 4);
        col->setSpacing(4);
        // With an error the footer shows its text above the button, and the same button then
        // serves as the retry.
        if (state_->error()) {
            auto* text = new TextBlock(*state_->error(), theme.font(KitText::secondary), &AppPalette::dangerText, footer);
            text->setObjectName(QStringLiteral("room-files-error"));
            col->addWidget(text);
        }
        auto* more = new AppButton(ButtonKind::text, state_->loading() ? QStringLiteral("불러오는 중…") : QStringLiteral("더 보기"), footer);
        more->setObjectName(QStringLiteral("room-files-more"));
        more->setEnabled(!state_->loading());
        // Guarded because the footer's click handler holds the state without owning it.
        QPointer<RoomFilesViewState> s = state_;
        connect(more, &QAbstractButton::clicked, footer, [s] {
            if (s) s->loadMore();
        });
        col->addWidget(more, 0, Qt::AlignHCenter);
        return footer;
    }
    // Expiry is judged against the clock at the moment the row is built.
    const QDateTime now = container_.read(clockProvider)->now();
    for (const ChatMessage& m : state_->files())
        if (m.id == id && m.file) return new RoomFileRow(container_, m, senderName(m.senderId), isRoomFileExpired(*m.file, now), session_, nullptr);
    // Reached when no loaded message with a file has this id; the list still gets a widget, an
    // empty one.
    return new QWidget;
}

void RoomFilesView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& palette = AppPalette::of(this);
    p.fillRect(rect(), palette.surface);
    // The panel's left border, in the pixel kept free by the layout margin. A page draws none,
    // even when `bordered_` is set.
    if (bordered_ && !pageMode_) p.fillRect(QRect(0, 0, 1, height()), palette.divider);
}

// ---- the page --------------------------------------------------------------------------------

RoomFilesPage::RoomFilesPage(Container& container, QString roomId, std::function<void()> back, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("room-files-page-route"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addLayout(makeBackTitleRow(this, QStringLiteral("파일함"), back));
    auto* host = new QVBoxLayout;
    col->addLayout(host, 1);
    Container* c = &container;
    // The id of the room now shown, empty for none. It is shared so that it lasts from one run of
    // the callback to the next.
    auto shownRoom = std::make_shared<QString>();
    bindViewAll(this, [this, c, roomId, back, host, shownRoom] {
        std::shared_ptr<ChatSession> session = c->read(chatSessionProvider);
        const AsyncValue<RoomList>& rooms = c->read(roomListProvider);
        // Points into the room list and is used only within this run; the view takes its own copy
        // of the room.
        const RoomWithMembers* room = nullptr;
        if (session && rooms.valueOrNull())
            for (const RoomWithMembers& r : *rooms.valueOrNull())
                if (r.room.id == roomId) room = &r;
        const QString want = room ? roomId : QString();
        // Rebuilds only when the room appears or disappears, so other changes to the room list
        // keep the loaded pages and the scroll position. At first, with no room yet, "" equals ""
        // and there is neither body nor room, so it returns; when the room arrives, the ids differ
        // and the view is built.
        if (want == *shownRoom && (body_ != nullptr) == (room != nullptr)) return;
        *shownRoom = want;
        // Deletion waits for the event loop, while `body_` is cleared at once so that the next run
        // does not see the old view.
        if (body_) body_->deleteLater();
        body_ = nullptr;
        if (!room) return;
        body_ = new RoomFilesView(*c, *room, session, back, true, true, this);
        host->addWidget(body_);
    }, on(container, chatSessionProvider), on(container, roomListProvider));
}

}  // namespace kesto
