#pragma once

// What a room's upload rows show: the manager's uploads of that room, then the finished ones it
// has already dropped, each kept for 1.2 s after it was first seen done, so "보냈어요" stays
// readable. The rows view owns one and redraws on `changes`.

#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "core/bind.h"
#include "core/clock.h"
#include "link/upload_manager.h"

namespace kesto {

class RoomUploadsViewState {
public:
    static constexpr std::chrono::milliseconds kKeepFinished{1200};

    RoomUploadsViewState(std::shared_ptr<Clock> clock, std::shared_ptr<UploadManager> manager, QString roomId);
    // Stops listening and cancels every pending timer: nothing fires into a removed view.
    ~RoomUploadsViewState();
    RoomUploadsViewState(const RoomUploadsViewState&) = delete;
    RoomUploadsViewState& operator=(const RoomUploadsViewState&) = delete;

    // The view given another manager: listens to that one only and forgets every kept upload.
    void setManager(std::shared_ptr<UploadManager> manager);
    // Cancels the timers and forgets the kept uploads; asks for no redraw of its own.
    void forgetAll();

    // The live uploads of the room in list order, then its kept ones no longer in the list.
    std::vector<UploadProgress> rows() const;
    // In the order they were first seen done.
    const std::vector<UploadProgress>& kept() const { return kept_; }
    std::size_t pendingTimers() const { return timers_.size(); }
    const QString& roomId() const { return roomId_; }

    // A kept upload was forgotten after its time: redraw.
    Changes changes;

private:
    void listen();
    void onProgress();
    bool isKept(const QString& key) const;

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<UploadManager> manager_;
    const QString roomId_;
    Subscription listening_;
    // Always the same keys.
    std::vector<UploadProgress> kept_;
    std::map<QString, TimerHandle> timers_;
};

}  // namespace kesto
