#pragma once

// The notices in their least form until the notice screens are built: the list component with
// its header search, the list under it, and the page of one notice.

#include <QListView>
#include <QString>
#include <QWidget>
#include <optional>

namespace kesto {

class Container;
class HeaderIconButton;
class ListHeader;
class PhoneListPage;

// The notices loaded, filtered by the query.
class NoticeList : public QListView {
    Q_OBJECT
public:
    explicit NoticeList(QWidget* parent = nullptr);
    void setQuery(const QString& query);
    QString query() const { return query_; }

private:
    QString query_;
};

class NoticeListPane : public QWidget {
    Q_OBJECT
public:
    NoticeListPane(std::optional<QString> selectedId, bool phoneHeader, bool phoneSearchOpen, QWidget* parent = nullptr);
    ListHeader* header() const { return header_; }
    NoticeList* list() const { return list_; }
    bool phoneSearchOpen() const { return phoneSearchOpen_; }
    // The owner's new flag. Closing empties the field and the query, so the list shows every
    // notice again; any other change keeps what was typed.
    void setPhoneSearchOpen(bool open);

private:
    ListHeader* header_;
    NoticeList* list_;
    bool phoneSearchOpen_;
};

// The page at "/notices": below phone width the list side (the notice list under the intranet
// source banner, with the search toggle in the page header), wider the empty content side.
class NoticeSectionPage : public QWidget {
    Q_OBJECT
public:
    explicit NoticeSectionPage(Container& container, QWidget* parent = nullptr);
    bool searchOpen() const { return searchOpen_; }
    // The search toggle's action.
    void toggleSearch();
    PhoneListPage* listSide() const { return listSide_; }
    NoticeListPane* list() const { return list_; }
    HeaderIconButton* searchToggle() const { return toggle_; }
    QWidget* contentSide() const { return contentSide_; }

private:
    bool searchOpen_ = false;
    HeaderIconButton* toggle_;
    NoticeListPane* list_;
    PhoneListPage* listSide_;
    QWidget* contentSide_;
};

class NoticeDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit NoticeDetailPage(const QString& noticeId, QWidget* parent = nullptr);
    QString noticeId() const { return noticeId_; }

private:
    QString noticeId_;
};

// The page of one notice (the second path segment).
class NoticePage : public QWidget {
    Q_OBJECT
public:
    explicit NoticePage(const QString& noticeId, QWidget* parent = nullptr);
    NoticeDetailPage* detail() const { return detail_; }

private:
    NoticeDetailPage* detail_;
};

// The route pages of "/notices" and "/notices/<id>".
QWidget* makeNoticesSectionPage();
QWidget* makeNoticePage(const QString& id);

}  // namespace kesto
