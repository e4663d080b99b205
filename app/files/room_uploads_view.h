#pragma once

// The room's upload strip: one row per upload of the room (name, progress button with its
// percentage, "취소"), finished ones kept as "보냈어요" for a moment, failed ones with their
// reason until closed. No rows: no space.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>

#include "files/room_uploads.h"

class QVBoxLayout;

namespace kesto {

class AppButton;
class MorphButton;
class TextBlock;

class UploadProgressRow : public QWidget {
    Q_OBJECT
public:
    UploadProgressRow(const UploadProgress& item, std::function<void()> cancel, QWidget* parent = nullptr);
    void setItem(const UploadProgress& item);
    const UploadProgress& item() const { return item_; }
    MorphButton* button() const { return button_; }
    // "0%" .. "100%", rounded down.
    static QString percentText(const UploadProgress& item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UploadProgress item_;
    TextBlock* name_;
    TextBlock* reason_;
    MorphButton* button_;
    QWidget* percent_;
    TextBlock* percentText_;
    AppButton* cancel_;
    QWidget* gap_;
};

class RoomUploadsView : public QWidget {
    Q_OBJECT
public:
    RoomUploadsView(std::shared_ptr<Clock> clock, std::shared_ptr<UploadManager> manager, QString roomId, QWidget* parent = nullptr);
    ~RoomUploadsView() override;
    void setManager(std::shared_ptr<UploadManager> manager);
    UploadProgressRow* row(const QString& key) const;
    const RoomUploadsViewState& state() const { return state_; }

private:
    void redraw();

    std::shared_ptr<UploadManager> manager_;
    RoomUploadsViewState state_;
    QVBoxLayout* column_;
    std::map<QString, QPointer<UploadProgressRow>> rows_;
    Subscription listening_, redraws_;
};

}  // namespace kesto
