#pragma once

// The settings' update section (the switch for automatic updates, a background download's
// progress, "지금 다시 시작" for a prepared update) and the install behind the profile menu's
// "새 버전으로 다시 시작". Both show the result's message as a snack.

#include <QPointer>
#include <QWidget>

#include "core/state_container.h"

namespace kesto {

class AppButton;
class SwitchRow;
class TextBlock;

class UpdateSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit UpdateSettingsSection(Container& container, QWidget* parent = nullptr);
    SwitchRow* switchRow() const { return switch_; }
    // The download or ready row; none while neither shows.
    QWidget* statusRow() const { return status_; }
    AppButton* installButton() const { return install_; }

private:
    void refresh();
    Container& container_;
    SwitchRow* switch_ = nullptr;
    TextBlock* subtitle_ = nullptr;
    QWidget* status_ = nullptr;
    AppButton* install_ = nullptr;
    QString statusShape_;
};

// The section's install button: on Windows the prepared update installed with a relaunch (the
// app ends when it starts); a refusal shown as a snack in the context's window.
void installNowFromSettings(QWidget* context, Container& container, bool isWindows);
// The profile menu's entry after the menu closed: the same install, the message shown in the
// snack host found when the entry was chosen, when there was one.
void restartWithUpdate(QPointer<QWidget> snackHost, Container& container);

}  // namespace kesto
