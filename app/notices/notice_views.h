#pragma once

// The notices screens: the list with its category chips, title search, pages and new marks
// (the frame's list pane, the workspace block and the phone page), the section's page and the
// page of one notice.

#include <QListView>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>
#include <set>
#include <vector>

#include "core/async.h"
#include "core/bind.h"
#include "core/state_container.h"
#include "notices/notice_rules.h"
#include "ui/keyed_list_model.h"

class QStackedLayout;

namespace kesto {

class FilterChipBar;
class HeaderIconButton;
class ListHeader;
class PhoneOrDesktop;
class ProgressRing;

struct NoticeListRow {
    enum class Kind { notice, notFetched, more, retry, loading };
    Kind kind = Kind::notice;
    Notice notice;
    QString meta;
    bool unread = false;
    bool selected = false;
    bool operator==(const NoticeListRow&) const = default;
};

class NoticeListModel : public KeyedListModel<NoticeListRow> {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };
    explicit NoticeListModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
    // "notice-item-" + id, "notice-more", "notice-retry", "notice-loading", "notice-not-fetched".
    static QString keyOf(const NoticeListRow& row);
};

// Paints a notice row: the new dot, the title (bold while unread) and the meta line; flat with a
// divider on phones, a card otherwise. Also the footer and the not-fetched note.
class NoticeRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    NoticeRow(bool phone, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the new dot of a row in the rectangle is painted.
    QRectF dotRect(const QRectF& row) const;

private:
    bool phone_;
};

// The rows' view.
class NoticeListView : public QListView {
    Q_OBJECT
public:
    NoticeListView(bool phone, QWidget* parent = nullptr);
    NoticeListModel* rows() const { return model_; }
    int rowOf(const QString& key) const { return model_->positionOf(key); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    NoticeListModel* model_;
};

// The list's state for one visit: made with the list, gone with it.
class NoticeListState : public QObject {
    Q_OBJECT
public:
    explicit NoticeListState(QObject* parent = nullptr) : QObject(parent) {}
    std::optional<QString> category;  // none: every category
    int pageCount = 1;
    QString filterText;
    bool seenSent = false;
    std::set<QString> newSeenIds;
    Changes changes;
    TaskScope scope;
};

class NoticeList : public QWidget {
    Q_OBJECT
public:
    NoticeList(Container& container, std::optional<QString> selectedId, bool phonePage, bool searchOpen, QWidget* parent = nullptr);
    NoticeListState& state() const { return *state_; }
    ListHeader* header() const { return header_; }
    NoticeListView* list() const { return list_; }
    FilterChipBar* chips() const { return chips_; }
    // "error", "loading", "empty", "no-match" or "list".
    QString shownState() const { return shownState_; }
    const NoticeListComposition& shown() const { return shown_; }
    void setSelectedId(std::optional<QString> id);
    // The owner's flag on phones. Closing empties the field and the filter.
    void setSearchOpen(bool open);
    bool searchOpen() const { return searchOpen_; }
    void chooseCategory(std::optional<QString> category);
    void setFilter(const QString& text);
    // What a tap on the row does.
    void activate(int position);
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followPages();
    void showState(const QString& state, QWidget* view);
    void rebuildChips(const std::vector<NoticeCategory>& categories);
    Container& container_;
    std::optional<QString> selectedId_;
    bool phonePage_;
    bool searchOpen_;
    NoticeListState* state_;
    ListHeader* header_;
    QWidget* chipHost_;
    FilterChipBar* chips_ = nullptr;
    std::vector<NoticeCategory> chipCategories_;
    bool chipsBuilt_ = false;
    NoticeListView* list_;
    QWidget* other_ = nullptr;
    QString shownState_;
    NoticeListComposition shown_;
    ProgressRing* footerRing_ = nullptr;
    Changes pagesChanged_;
    std::vector<QPointer<QObject>> pageSubs_;  // each shown page's binding (children of this list)
};

// The page of "/notices": on phones the list side (the title with the search toggle over the
// intranet banner and the list), wider the empty pane beside the frame's list.
class NoticesSectionPage : public QWidget {
    Q_OBJECT
public:
    explicit NoticesSectionPage(Container& container, QWidget* parent = nullptr);
    bool searchOpen() const { return searchOpen_; }
    void toggleSearch();
    NoticeList* list() const { return list_; }
    HeaderIconButton* searchToggle() const { return toggle_; }
    PhoneOrDesktop* forms() const { return forms_; }

private:
    bool searchOpen_ = false;
    HeaderIconButton* toggle_;
    NoticeList* list_;
    PhoneOrDesktop* forms_;
};

// One notice ("notice-view"): loading, error, or the card with title, meta line, body and files.
class NoticeView : public QWidget {
    Q_OBJECT
public:
    NoticeView(Container& container, QString noticeId, QWidget* parent = nullptr);
    QString noticeId() const { return noticeId_; }
    // "error", "loading" or "notice".
    QString shownState() const { return shownState_; }
    void reload();

private:
    void refresh();
    void replaceBody(QWidget* next);
    Container& container_;
    QString noticeId_;
    QString shownState_;
    std::optional<NoticeDetail> shown_;
    QWidget* body_ = nullptr;
};

// The page of "/notices/<id>": on phones the back button and "공지" over the banner and the
// notice, wider the pane headed "공지" around it.
class NoticeDetailPage : public QWidget {
    Q_OBJECT
public:
    NoticeDetailPage(Container& container, const QString& noticeId, QWidget* parent = nullptr);
    QString noticeId() const { return noticeId_; }
    PhoneOrDesktop* forms() const { return forms_; }
    NoticeView* phoneView() const { return phoneView_; }
    NoticeView* paneView() const { return paneView_; }

private:
    QString noticeId_;
    PhoneOrDesktop* forms_;
    NoticeView* phoneView_;
    NoticeView* paneView_;
};

}  // namespace kesto
