#pragma once

// Picks up to five other teams whose calendars show, read-only, beside the user's own. The
// selection is taken once from the subscriptions' data and keeps the order ids entered it; an id
// the departments list no longer holds stays selected and is sent again.

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "core/async.h"
#include "core/state_container.h"
#include "ui/dialogs.h"

class QVBoxLayout;

namespace kesto {

class CheckBoxRow;
class TextBlock;

constexpr int maxTeamCalendars = 5;

class TeamCalendarsDialog : public DialogFrame {
    Q_OBJECT
public:
    explicit TeamCalendarsDialog(Container& container, QWidget* parent = nullptr);
    // The check box action: in or out of the selection, refused past five.
    void toggle(const QString& departmentId);
    // "저장": sends the selection; closes on success, else shows why and stays.
    void save();
    const std::optional<std::vector<QString>>& selection() const { return selection_; }
    const std::optional<QString>& error() const { return error_; }
    bool saving() const { return saving_; }

private:
    // The body anew: when the subscriptions or the departments change.
    void rebuild();
    // The check marks, what reacts while saving, and the error: in place, the list keeps its scroll.
    void refreshChoices();
    QCoro::Task<void> send(std::vector<QString> ids);

    Container& container_;
    std::optional<std::vector<QString>> selection_;
    bool saving_ = false;
    std::optional<QString> error_;
    QVBoxLayout* column_;
    std::vector<std::pair<QString, CheckBoxRow*>> rows_;
    bool listKnown_ = false;
    QWidget* errorGap_ = nullptr;
    TextBlock* errorText_ = nullptr;
    DialogActions* actions_;
    TaskScope scope_;
};

// Opens the dialog over the context's window.
void openSubscriptionsDialog(Container& container, QWidget* context);

}  // namespace kesto
