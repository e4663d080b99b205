#pragma once

// The own profile in the settings: the card "내 정보" (photo, status message, presence) and the
// tile that heads the settings list.

#include <QAbstractButton>
#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/async.h"
#include "core/bind.h"
#include "core/person.h"
#include "core/state_container.h"
#include "settings/settings_frame.h"

class QLineEdit;

namespace kesto {

class AppButton;
class GuestBadge;
class PersonAvatar;
class SegmentedSwitch;
class TextBlock;

// The largest photo the server takes (5 × 1024 × 1024 bytes; exactly that many are taken).
inline constexpr qint64 kProfilePhotoLimit = 5 * 1024 * 1024;

// A picked photo as read for the upload: its bytes, or why there are none.
struct ProfilePhotoFile {
    enum class Kind { bytes, tooLarge, unreadable };
    Kind kind = Kind::unreadable;
    QByteArray bytes;
};
// Reads the file off the loop thread: its size first (a larger file is never read), then at most
// one byte past the limit, so a file that grew meanwhile is still refused.
QCoro::Task<ProfilePhotoFile> readProfilePhotoFile(QString path);

// The card's state: one server call at a time (the status message or the photo), its one
// message line.
class MyInfoCardState : public QObject {
    Q_OBJECT
public:
    MyInfoCardState(Container& container, QObject* parent);
    bool busy() const { return busy_; }
    const std::optional<QString>& message() const { return message_; }
    bool messageIsError() const { return messageIsError_; }
    // Sends the text without surrounding white space; an empty text clears the message.
    void saveStatusMessage(const QString& fieldText);
    // Picks a photo (in front of `context`), checks its size and uploads it.
    void changeProfilePhoto(QWidget* context);
    void showMessage(const QString& text, bool isError = false);
    Changes changes;

private:
    // The calls run on the container's scope: a card that goes meanwhile does not stop them, the
    // session still takes the new profile; only the card's own state is skipped.
    static QCoro::Task<void> save(Container& container, QPointer<MyInfoCardState> self, QString text);
    static QCoro::Task<void> changePhoto(Container& container, QPointer<MyInfoCardState> self, QPointer<QWidget> context);
    void setBusy(bool busy);

    Container& container_;
    bool busy_ = false;
    bool picking_ = false;
    std::optional<QString> message_;
    bool messageIsError_ = false;
};

class MyInfoCard : public SettingsCard {
    Q_OBJECT
public:
    explicit MyInfoCard(Container& container, QWidget* parent = nullptr);
    MyInfoCardState* state() const { return state_; }
    QLineEdit* statusField() const { return field_; }

private:
    void refreshProfile();
    void refreshState();

    Container& container_;
    MyInfoCardState* state_;
    PersonAvatar* avatar_;
    TextBlock* name_;
    TextBlock* department_;
    GuestBadge* guest_;
    AppButton* photoButton_;
    QLineEdit* field_;
    AppButton* saveButton_;
    SettingsNote* note_;
    SegmentedSwitch* presence_;
};

// The rank the settings tile shows: the first of position and title with text, trimmed.
QString settingsProfileRank(const Person& person);

// "settings-profile": photo, rank and name, the status message; a press opens "/settings/profile".
class SettingsProfileTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsProfileTile(Container& container, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();

    Container& container_;
    PersonAvatar* avatar_;
    TextBlock* rank_;
    TextBlock* name_;
    TextBlock* status_;
    bool hovered_ = false;
};

}  // namespace kesto
