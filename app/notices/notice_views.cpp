#include "notices/notice_views.h"

#include <QStandardItemModel>
#include <QStackedLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "frame_model/phone_pages.h"
#include "connections/sample_data_flags.h"
#include "ui/content_header.h"
#include "ui/filter_chips.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/surface_pages.h"
#include "ui/rows.h"
#include "ui/window_size_watch.h"

namespace kesto {

namespace {
constexpr char32_t kMegaphone = glyph::megaphone;
}

NoticeList::NoticeList(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("notice-list"));
    setModel(new QStandardItemModel(this));
    setFrameShape(QFrame::NoFrame);
}

void NoticeList::setQuery(const QString& query) { query_ = query; }

NoticeListPane::NoticeListPane(std::optional<QString>, bool phoneHeader, bool phoneSearchOpen, QWidget* parent)
    : QWidget(parent), phoneSearchOpen_(phoneSearchOpen) {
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

void NoticeListPane::setPhoneSearchOpen(bool open) {
    const bool closing = phoneSearchOpen_ && !open;
    phoneSearchOpen_ = open;
    if (closing) {
        if (SearchField* field = header_->searchField()) {
            field->setText(QString());
            field->editor()->setCursorPosition(0);
        }
        list_->setQuery(QString());
    }
    header_->setPhoneOpen(open);
}

NoticeSectionPage::NoticeSectionPage(Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notice-section-page"));
    auto* sides = new QStackedLayout(this);
    sides->setContentsMargins(0, 0, 0, 0);
    toggle_ = new HeaderIconButton(QStringLiteral("notice-search-toggle"), glyph::search, QStringLiteral("공지 검색"),
                                   [this] { toggleSearch(); }, false);
    list_ = new NoticeListPane(std::nullopt, true, searchOpen_);
    PhoneListPageOptions o;
    o.title = QStringLiteral("공지");
    o.trailing = toggle_;
    o.backToChat = true;
    o.body = withSourceBanner(container, ConnectedSystem::intranet, list_);
    listSide_ = new PhoneListPage(container, std::move(o), this);
    contentSide_ = new EmptyPane(QStringLiteral("공지"), QStringLiteral("공지를 골라 주세요"), kMegaphone, this);
    sides->addWidget(listSide_);
    sides->addWidget(contentSide_);
    // Phones show the list; wider windows show the list in the frame's pane and this side here.
    auto* watch = new WindowSizeWatch(this, [this, sides](QSize size) {
        sides->setCurrentWidget(isPhoneWidth(size.width()) ? static_cast<QWidget*>(listSide_) : contentSide_);
    });
    sides->setCurrentWidget(isPhoneWidth(watch->windowSize().width()) ? static_cast<QWidget*>(listSide_) : contentSide_);
}

void NoticeSectionPage::toggleSearch() {
    searchOpen_ = !searchOpen_;
    toggle_->setSelected(searchOpen_);
    list_->setPhoneSearchOpen(searchOpen_);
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

QWidget* makeNoticesSectionPage() { return new PlaceholderScreen(QStringLiteral("notices-screen"), QStringLiteral("공지")); }

QWidget* makeNoticePage(const QString& id) { return new NoticePage(id); }

}  // namespace kesto
