#include "notices/notice_views.h"

#include <QStandardItemModel>
#include <QVBoxLayout>

#include "ui/filter_chips.h"
#include "ui/scaffolding.h"

namespace kesto {

namespace {
constexpr char32_t kMegaphone = 0xE235;
}

NoticeList::NoticeList(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("notice-list"));
    setModel(new QStandardItemModel(this));
    setFrameShape(QFrame::NoFrame);
}

void NoticeList::setQuery(const QString& query) { query_ = query; }

NoticeListPane::NoticeListPane(std::optional<QString>, bool phoneHeader, bool phoneSearchOpen, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("notice-list-pane"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    list_ = new NoticeList(this);
    ListHeader::Options o;
    o.title = QStringLiteral("공지");
    o.phoneOverride = phoneHeader;
    ListSearchConfig search;
    search.fieldKey = QStringLiteral("notice-search");
    search.hint = QStringLiteral("공지 안에서 찾기");
    search.toggleKey = QStringLiteral("notice-search-toggle");
    search.toggleLabel = QStringLiteral("공지 검색");
    search.maxLength = 100;
    search.phoneOpen = phoneSearchOpen;
    NoticeList* list = list_;
    search.onChange = [list](const QString& text) { list->setQuery(text.trimmed()); };
    search.onClose = [list] { list->setQuery(QString()); };
    o.search = search;
    header_ = new ListHeader(o, this);
    col->addWidget(header_);
    col->addWidget(list_, 1);
}

NoticeDetailPage::NoticeDetailPage(const QString& noticeId, QWidget* parent) : QWidget(parent), noticeId_(noticeId) {
    setObjectName(QStringLiteral("notice-detail"));
    fillWithChild(this, new EmptyPane(QStringLiteral("공지"), noticeId, kMegaphone));
}

NoticePage::NoticePage(const QString& noticeId, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notice-page"));
    detail_ = new NoticeDetailPage(noticeId, this);
    fillWithChild(this, detail_);
}

}  // namespace kesto
