// The room view's attach actions, its drops and its upload strip.

#include <QFileInfo>

#include "chat/room_view.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/platform_kind.h"
#include "core/preferences.h"
#include "core/snack.h"
#include "core/state_container.h"
#include "files/pickers.h"
#include "link/upload_manager.h"
#include "files/room_uploads_view.h"
#include "link/chat_session.h"
#include "ui/panes.h"

namespace kesto {

namespace {

const QString kFileFailed = QStringLiteral("파일을 가져오지 못했습니다");
const QString kPhotoFailed = QStringLiteral("사진을 가져오지 못했습니다");

// The task of one attach: the view's scope ends it with the view.
QCoro::Task<void> pickAndUpload(Container* container, RoomViewState* state, QPointer<QWidget> view, LifeGuard alive) {
    const PickFilesFunction pick = container->read(pickFilesProvider);
    std::vector<PickedFile> files;
    bool refused = false;
    try {
        files = co_await pick(view);
    } catch (const PickerPlatformError&) {
        refused = true;
    }
    if (!alive || !view) co_return;
    if (refused) {
        showSnackMessage(view, kFileFailed);
        co_return;
    }
    uploadFilesToRoom(*state, files);
}

enum class Attach { none, done, refused, fileSystem };

QCoro::Task<void> attachFromSheet(Container* container, RoomViewState* state, QPointer<QWidget> view, LifeGuard alive) {
    const std::optional<AttachChoice> choice = co_await showAttachChoice(view);
    if (!choice || !alive || !view) co_return;
    Attach outcome = Attach::none;
    QStringList paths;
    std::optional<QString> copy;  // a camera photo copied into the outgoing folder, protected
    if (*choice == AttachChoice::file) {
        const PickPathsFunction pick = container->read(pickPathsProvider);
        try {
            paths = co_await pick(view);
            outcome = Attach::done;
        } catch (const PickerPlatformError&) {
            outcome = Attach::refused;
        }
    } else if (*choice == AttachChoice::gallery) {
        try {
            const std::shared_ptr<ImagePicker> picker = container->read(imagePickerProvider);
            paths = picker->pickImages(view, true);
            outcome = Attach::done;
        } catch (const PickerPlatformError&) {
            outcome = Attach::refused;
        }
    } else {
        std::shared_ptr<Preferences> prefs = container->read(preferencesProvider);
        const std::shared_ptr<ChatSession> session = state->session;
        if (session && prefs) saveCameraRoom(*prefs, session->account.id, state->roomId);
        const CapturePhotoFunction capture = container->read(capturePhotoProvider);
        std::optional<PickedFile> photo;
        std::exception_ptr unexpected;
        try {
            photo = co_await capture(view);
            outcome = Attach::done;
        } catch (const PickerPlatformError&) {
            outcome = Attach::refused;
        } catch (...) {
            unexpected = std::current_exception();
        }
        // Taken, cancelled or failed in any way: the room is no longer waiting for a photo.
        if (prefs) clearCameraRoom(*prefs);
        if (unexpected) std::rethrow_exception(unexpected);
        if (outcome == Attach::done && photo && alive && view) {
            const std::shared_ptr<UploadManager> uploads = state->session ? state->session->uploads : nullptr;
            // Declared out here: g++ 12 destroys a value made by co_await inside a nested block twice.
            QString prepared;
            try {
                prepared = co_await prepareCameraPhoto(*state, *photo);
                if (prepared != photo->path) copy = prepared;
                paths.append(prepared);
            } catch (const UploadFileError&) {
                outcome = Attach::fileSystem;
            }
            // Gone meanwhile: nothing goes up, and the unprotected copy is cleaned at the next resume.
            if (copy && uploads && (!alive || !view)) uploads->unprotectPath(*copy);
        }
    }
    if (!alive || !view) co_return;
    if (outcome == Attach::refused || outcome == Attach::fileSystem) {
        showSnackMessage(view, *choice == AttachChoice::file && outcome == Attach::refused ? kFileFailed : kPhotoFailed);
        co_return;
    }
    if (!paths.isEmpty()) uploadPathsToRoom(*state, paths);
    // The copy's upload protects it from here on; a copy that went nowhere is cleaned later.
    if (copy && state->session && state->session->uploads) state->session->uploads->unprotectPath(*copy);
}

}  // namespace

void RoomViewState::attachWithPicker() {
    scope_.start(pickAndUpload(&container_, this, view_, scope_.guard()), QStringLiteral("첨부"));
}

void RoomViewState::attachOnPhone() {
    scope_.start(attachFromSheet(&container_, this, view_, scope_.guard()), QStringLiteral("첨부"));
}

void RoomViewState::attach() {
    // The sheet on phone widths everywhere but the web build.
    const bool web = container_.read(platformKindProvider) == PlatformKind::web;
    if (isPhoneWidth(view_) && !web) attachOnPhone();
    else attachWithPicker();
}

QWidget* RoomView::makeUploadStrip() {
    RoomViewState* s = state_;
    // Drops on the composer and on a pop-out window go up into the room.
    s->onDroppedPaths = [s](const QStringList& paths) {
        if (!paths.isEmpty()) uploadPathsToRoom(*s, paths);
    };
    const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider);
    uploads_ = new RoomUploadsView(container_.read(clockProvider), session ? session->uploads : nullptr, s->roomId, column_);
    return uploads_;
}

void RoomView::drawUploadStrip() {
    if (!uploads_) return;
    uploads_->setManager(state_->session ? state_->session->uploads : nullptr);
}

}  // namespace kesto
