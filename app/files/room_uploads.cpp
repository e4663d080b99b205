/*
 * Remembers uploads seen as done, so that they can still be shown after the manager has dropped
 * them. Each progress notice copies newly finished uploads into `kept_` and starts one timer per
 * key, which later removes the copy and asks for a redraw. rows() merges the manager's live list
 * with these copies. An entry and its timer are added and removed together.
 */
#include "files/room_uploads.h"

#include <algorithm>

namespace kesto {

RoomUploadsViewState::RoomUploadsViewState(std::shared_ptr<Clock> clock, std::shared_ptr<UploadManager> manager, QString roomId)
    : clock_(std::move(clock)), manager_(std::move(manager)), roomId_(std::move(roomId)) {
    listen();
}

RoomUploadsViewState::~RoomUploadsViewState() {
    listening_ = {};
    forgetAll();
}

void RoomUploadsViewState::listen() {
    listening_ = {};
    if (manager_) listening_ = manager_->listenProgressList([this] { onProgress(); });
}

void RoomUploadsViewState::setManager(std::shared_ptr<UploadManager> manager) {
    if (manager == manager_) return;
    manager_ = std::move(manager);
    listen();
    forgetAll();
}

void RoomUploadsViewState::forgetAll() {
    for (auto& [key, timer] : timers_)
        if (timer) timer->cancel();
    timers_.clear();
    kept_.clear();
}

void RoomUploadsViewState::onProgress() {
    // Every room's uploads count here; rows() picks this room's.
    for (const UploadProgress& item : manager_->progressList()) {
        // A done upload can be listed in several notices; skipping a kept key avoids a second copy
        // and a restarted timer.
        if (item.state != UploadOutcome::done || isKept(item.key)) continue;
        kept_.push_back(item);
        const QString key = item.key;
        timers_[key] = clock_->startTimer(kKeepFinished, [this, key] {
            // Runs only while this state lives: its destruction cancels the timer.
            std::erase_if(kept_, [&](const UploadProgress& p) { return p.key == key; });
            timers_.erase(key);
            changes.notify();
        });
    }
}

bool RoomUploadsViewState::isKept(const QString& key) const {
    return std::any_of(kept_.begin(), kept_.end(), [&](const UploadProgress& p) { return p.key == key; });
}

std::vector<UploadProgress> RoomUploadsViewState::rows() const {
    std::vector<UploadProgress> out;
    const std::vector<UploadProgress> none;
    const std::vector<UploadProgress>& live = manager_ ? manager_->progressList() : none;
    for (const UploadProgress& item : live)
        if (item.roomId == roomId_) out.push_back(item);
    for (const UploadProgress& item : kept_) {
        if (item.roomId != roomId_) continue;
        // While the manager still lists a kept upload, only the live entry is shown, so the key
        // does not appear twice.
        const bool listed = std::any_of(live.begin(), live.end(), [&](const UploadProgress& p) { return p.key == item.key; });
        if (!listed) out.push_back(item);
    }
    return out;
}

}  // namespace kesto
