#pragma once

// The room's upload strip: one row per upload of the room (name, progress button with its
// percentage, "취소"), finished ones kept as "보냈어요" for a moment, failed ones with their
// reason until closed. No rows: no space; more than fit scroll.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>

#include "files/room_uploads.h"

class QScrollArea;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Redraws now and once per turn after the state or the manager's list changed.
    void follow();
    void redraw();
    // As tall as its rows, but at most three of them and a third of the room's height (always
    // one row): many files dropped at once scroll here instead of covering the messages.
    void fitHeight();

    std::shared_ptr<UploadManager> manager_;
    RoomUploadsViewState state_;
    QPointer<QObject> binding_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* column_;
    std::map<QString, QPointer<UploadProgressRow>> rows_;
};

}  // namespace kesto
