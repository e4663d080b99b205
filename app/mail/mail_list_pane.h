#pragma once

// The mail section's list pane: the folder tabs with their unseen counts, the search of the open
// folder and the rows of the loaded pages (a keyed model painted by a delegate), asking for the
// next page when the list's end scrolls into view; its states without a linked account, while
// loading and on errors. Also the error pane, the connect prompt and the floating compose button
// the mail pages share.

#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "core/bind.h"
#include "mail/data/mail_records.h"
#include "mail/mail_state.h"
#include "ui/floating_create_button.h"
#include "ui/keyed_list_model.h"

namespace kesto {

class Container;
class ListHeader;
class FilterChipBar;
class ProgressRing;

struct MailSelection {
    MailFolderKind folder = MailFolderKind::inbox;
    std::int64_t uid = 0;
    bool operator==(const MailSelection&) const = default;
};
// The message a location names: "/mail/<folder member>/<integer>"; else none.
std::optional<MailSelection> mailSelectionOf(const QString& location);

// "메일 계정을 연결해 주세요" with "설정에서 연결" ("mail-connect-prompt").
QWidget* makeMailConnectPrompt(Container& container);

// The error of the list and the reader: the connect prompt for "mail_account_required", the
// password prompt for "mail_auth", else the error text with "다시 시도" ("mail-error").
QWidget* makeMailErrorPane(Container& container, std::exception_ptr error, std::function<void()> retry);

// A linked account: a value with an address (also while it reloads or after a failed reload).
bool mailAccountLinked(Container& container);

// The floating "메일 쓰기" of the phone page, shown only while an account is linked.
class MailComposeButton : public FloatingCreateButton {
    Q_OBJECT
public:
    explicit MailComposeButton(Container& container, QWidget* parent = nullptr);
};

struct MailListRow {
    // A mail, or the footer: nothing (24 px, or "more" that asks the next page once in view),
    // the small ring, or "다시 시도".
    enum class Kind { mail, end, more, loading, retry };
    Kind kind = Kind::mail;
    MailFolderKind folder = MailFolderKind::inbox;
    MailSummary summary;
    QString counterpart;
    QString date;
    bool selected = false;
    int page = 1;
    int repeat = 0;  // a uid listed again in its page (the list keeps repeats)
    bool operator==(const MailListRow&) const = default;
};
// "(알 수 없음)" when nobody is named: the recipients in the sent folder, else the sender.
QString mailCounterpart(const MailSummary& summary, MailFolderKind folder);
// "mail-item-inbox-12".
QString mailRowKey(MailFolderKind folder, std::int64_t uid);

class MailListModel : public KeyedListModel<MailListRow> {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, KindRole };
    explicit MailListModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
    // The position of the row with the key, or -1.
    int positionOf(const QString& key) const;
};

class MailListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    MailListDelegate(bool phone, QObject* parent);
    void setPhone(bool phone);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool phone_;
    mutable const void* measuredTheme_ = nullptr;
    mutable int rowHeight_ = 0;
};

class MailListPane : public QWidget {
    Q_OBJECT
public:
    // None: the phone layout while the window is phone-wide (the frame's list pane serves both).
    MailListPane(Container& container, std::optional<bool> phoneLayout, QWidget* parent = nullptr);
    ~MailListPane() override;

    int pagesLoaded() const { return pagesLoaded_; }
    const QString& query() const { return query_; }
    const std::optional<MailSelection>& selection() const { return selection_; }
    // "connect", "loading", "error", "empty", "search-empty" or "list".
    const QString& shownState() const { return shownState_; }
    MailListModel* model() const { return model_; }
    QListView* list() const { return list_; }
    ListHeader* header() const { return header_; }
    FilterChipBar* tabs() const { return tabs_; }
    bool phoneLayout() const { return phone_; }

    void chooseFolder(MailFolderKind folder);
    void submitSearch(const QString& text);
    void clearSearch();
    void setSelection(std::optional<MailSelection> selection);
    // What a tap on the row does (tests call it too).
    void activate(int position);
    // A full turn of building the rows from the holders (the bench times it).
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildHeader(bool linked);
    void showState(const QString& state, QWidget* view);
    void followPages();
    void dropPages();
    static void unbind(std::vector<QPointer<QObject>>& bindings);
    void backToFirstPage();
    void checkFooterInView();
    void setModelRows(MailListRow footer);
    void placeFooterRing(bool loading);
    void setPhone(bool phone);

    Container& container_;
    std::optional<bool> phoneLayout_;
    bool phone_ = false;
    int pagesLoaded_ = 1;
    QString query_;
    std::optional<MailSelection> selection_;
    QString shownState_;
    std::optional<bool> headerLinked_;
    MailFolderKind followedFolder_ = MailFolderKind::inbox;
    QString followedQuery_;
    int followedPages_ = 0;
    ListHeader* header_ = nullptr;
    FilterChipBar* tabs_ = nullptr;
    QWidget* other_ = nullptr;
    QListView* list_;
    MailListModel* model_;
    MailListDelegate* delegate_;
    QPointer<ProgressRing> footerRing_;
    // The rows each requested page gave, kept while its reply and the Korean day stay the same,
    // so that a turn rebuilds and hands the model only the pages that changed.
    struct PageRows {
        std::optional<MailListPage> source;
        QDate today;
        std::vector<MailListRow> rows;
        bool shown = false;  // these rows are the model's
    };
    std::vector<PageRows> pageRows_;
    bool modelFromPages_ = false;  // the model holds the pages' rows in order, then the footer
    bool nextPageQueued_ = false;
    // Every holder it reads tells one binding, so answers in the same turn rebuild once.
    Changes changed_;
    // The folder list's and each followed page's bindings (children of this pane).
    std::vector<QPointer<QObject>> accountSubs_;
    std::vector<QPointer<QObject>> pageSubs_;
};

}  // namespace kesto
