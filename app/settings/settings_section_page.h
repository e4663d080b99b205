#pragma once

// The settings section pages: each section's cards in order, under the conditions they carry
// (a guest has no password change, the phone build no send key, layout editing not at phone
// width), the account section's sign-out button and the login section's desktop notice.

#include <QWidget>
#include <vector>

#include "core/state_container.h"
#include "settings/settings_frame.h"
#include "settings/settings_pages.h"

namespace kesto {

class AppButton;
class WindowSizeWatch;

// The account section's "로그아웃": signs out at once, asking nothing.
class SignOutButton : public QWidget {
    Q_OBJECT
public:
    explicit SignOutButton(Container& container, QWidget* parent = nullptr);
    AppButton* button() const { return button_; }

private:
    AppButton* button_;
};

// A section's page ("settings-page-" + the section's name), titled with its label.
class SettingsSectionPage : public SettingsPage {
    Q_OBJECT
public:
    SettingsSectionPage(Container& container, SettingsSection section, QWidget* parent = nullptr);
    SettingsSection section() const { return section_; }

private:
    struct Cards;
    static Cards cardsOf(Container& container, SettingsSection section);
    SettingsSectionPage(Container& container, SettingsSection section, Cards cards, QWidget* parent);
    void refresh();
    Container& container_;
    SettingsSection section_;
    QWidget* passwordCard_ = nullptr;
    QWidget* layoutEditCard_ = nullptr;
    WindowSizeWatch* watch_ = nullptr;
};

}  // namespace kesto
