/*
 * Declares the compose form and its recipient field, which share one design: the state object
 * holds the chips, the typed text and the draft, and the widgets show it. RecipientFieldView never
 * sees MailComposeState in its interface; it reaches its data through the callbacks in Config, so
 * the same class serves both "to" and "cc". Suggestion rows go through setSuggestions into a keyed
 * model shown in the field's own list. MailComposeView owns the state and hands out plain pointers
 * to it and to the two fields.
 */
#pragma once

// The compose form: the head with "첨부" and "보내기", the dropped-attachments notice, the two
// recipient fields with chips and people suggestions, subject, body and the attachment chips.

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/clock.h"
#include "core/state_container.h"
#include "mail/data/mail_api.h"
#include "mail/mail_compose.h"
#include "mail/mail_compose_draft.h"
#include "ui/keyed_list_model.h"

class QLineEdit;
class QListView;
class QPlainTextEdit;

namespace kesto {

class TextBlock;
class WrapLayout;

// Rows keyed "compose-suggest-" + the e-mail.
class RecipientSuggestionModel : public KeyedListModel<RecipientSuggestion> {
    Q_OBJECT
public:
    // Starts above Qt::UserRole so that these numbers cannot collide with Qt's built-in roles.
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, SubtitleRole, EmailRole };
    explicit RecipientSuggestionModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
};

class RecipientSuggestionDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// One recipient field ("받는 사람" / "to", "참조" / "cc").
class RecipientFieldView : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString label;
        QString fieldId;
        // Returns a reference, so the list must outlive the call. A lambda needs an explicit
        // reference return type here; otherwise it returns a temporary and the caller is left with
        // a dangling reference.
        std::function<const QStringList&()> chips;
        // A mutable reference: the field can write typed text straight into the owner's state
        // through it.
        std::function<QString&()> input;
        std::function<bool(const QString&)> onAdd;
        std::function<void(const QString&)> onRemove;
        std::function<bool(const QString&)> isTaken;
    };
    RecipientFieldView(Container& container, Config config, QWidget* parent = nullptr);
    ~RecipientFieldView() override;

    // The chips and the input as the state holds them.
    void refresh();
    // Enter or a tapped suggestion.
    void commit(const QString& text);
    QLineEdit* input() const { return input_; }
    const std::optional<QString>& error() const { return error_; }
    // Refers to the model's own rows, so take a copy before anything that may change the model.
    const std::vector<RecipientSuggestion>& suggestions() const { return model_->rows(); }
    int searchGeneration() const { return searchGeneration_; }

private:
    void textEdited(const QString& text);
    void setError(std::optional<QString> error);
    // The query is taken by value because the coroutine's frame must keep it across suspensions.
    QCoro::Task<void> search(QString query);
public:
    // The rows shown under the field (a search's answer).
    void setSuggestions(std::vector<RecipientSuggestion> rows);
private:

    // Held by reference: the container has to outlive the field.
    Container& container_;
    Config config_;
    std::shared_ptr<Clock> clock_;
    TimerHandle debounce_;
    int searchGeneration_ = 0;
    std::optional<QString> error_;
    QWidget* box_;
    WrapLayout* flow_;
    std::vector<QWidget*> chipWidgets_;
    QLineEdit* input_;
    TextBlock* errorText_;
    QWidget* panel_;
    QListView* list_;
    RecipientSuggestionModel* model_;
    // Declared last, hence destroyed first among the members, while the others still exist.
    TaskScope scope_;
};

class MailComposeView : public QWidget {
    Q_OBJECT
public:
    MailComposeView(Container& container, std::optional<MailComposeDraft> draft, QWidget* parent = nullptr);
    ~MailComposeView() override;
    const std::optional<MailComposeDraft>& draft() const { return state_->draft(); }
    MailComposeState* state() const { return state_.get(); }
    RecipientFieldView* toField() const { return to_; }
    RecipientFieldView* ccField() const { return cc_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void rebuildAttachments();
    Container& container_;
    // Members are destroyed before the QWidget base deletes child widgets, so a child's destructor
    // must not reach for this state.
    std::unique_ptr<MailComposeState> state_;
    QWidget* column_;
    TextBlock* title_;
    QWidget* attach_;
    QWidget* send_;
    RecipientFieldView* to_;
    RecipientFieldView* cc_;
    QLineEdit* subject_;
    QPlainTextEdit* body_;
    QWidget* attachmentArea_;
    TextBlock* total_;
    QWidget* chipsHost_;
    WrapLayout* chips_;
};

}  // namespace kesto
