#pragma once

// The notices in their least form until the notice screens are built: the list component with
// its header search, the list under it, and the page of one notice.

#include <QListView>
#include <QString>
#include <QWidget>
#include <optional>

namespace kesto {

class ListHeader;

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

private:
    ListHeader* header_;
    NoticeList* list_;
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

}  // namespace kesto
