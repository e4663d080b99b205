/*
 * Builds the approvals screens from the chosen box, which lives in a shared provider and not in a
 * widget. A tab tap only writes that provider; the binding then swaps the list and recounts the
 * to-do tab, so boxes pages on the same container stay in step. The open document comes from the
 * window's location and is handed to whichever list is current. The document page keeps a phone
 * and a desktop view of the same document alive together and mirrors the typed comment between
 * them.
 */
#include "approvals/approval_pages.h"

#include <QBoxLayout>
#include <QUrl>
#include <array>
#include <set>

#include "approvals/approval_document_view.h"
#include "approvals/approval_draft.h"
#include "approvals/approval_list_view.h"
#include "approvals/approval_view_rules.h"
#include "approvals/pending_approvals.h"
#include "frame_model/badge_counts.h"
#include "ui/filter_chips.h"
#include "ui/window_size_watch.h"
#include "approvals/approvals_api.h"
#include "chat/room_back.h"
#include "connections/sample_data_flags.h"
#include "core/bind.h"
#include "ui/content_header.h"
#include "ui/page_forms.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/surface_pages.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
// The order here is the order of the tabs on screen. The tab callback searches the same array to
// turn a value back into its kind.
const std::array<ApprovalBoxKind, 4> kBoxes{ApprovalBoxKind::todo, ApprovalBoxKind::mine, ApprovalBoxKind::cc, ApprovalBoxKind::done};

const QString kTodoTab = QStringLiteral("todo");

QString boxTabLabel(ApprovalBoxKind box) {
    switch (box) {
    case ApprovalBoxKind::todo: return QStringLiteral("결재할");
    case ApprovalBoxKind::mine: return QStringLiteral("내가 올린");
    case ApprovalBoxKind::cc: return QStringLiteral("참조");
    case ApprovalBoxKind::done: return QStringLiteral("완료");
    }
    return {};
}

// The document id of an "/approvals/<id>" location.
std::optional<QString> openDocumentOf(const QString& location) {
    // The query is cut off first, so "/approvals/a%2Fb/x?y=1" leaves "/approvals/a%2Fb/x". The id
    // is then the segment up to the next slash, "a%2Fb", and is decoded last to "a/b"; decoding
    // before the split would cut such an id in two.
    const QString path = location.section(QLatin1Char('?'), 0, 0);
    static const QString prefix = QStringLiteral("/approvals/");
    // "/approvals" fails the prefix and "/approvals/" has nothing after it, so both mean that no
    // document is open.
    if (!path.startsWith(prefix) || path.size() == prefix.size()) return std::nullopt;
    return QUrl::fromPercentEncoding(path.mid(prefix.size()).section(QLatin1Char('/'), 0, 0).toUtf8());
}
}  // namespace

ApprovalBoxesPage::ApprovalBoxesPage(Container& container, std::optional<bool> standalone, QWidget* parent)
    : QWidget(parent), container_(container), standalone_(standalone) {
    setObjectName(QStringLiteral("approvals-page"));
    auto* col = plainColumn(this);
    FilterChipBar::Options tabs;
    for (ApprovalBoxKind b : kBoxes)
        tabs.items.push_back({QStringLiteral("appr-box-") + approvalBoxKindName(b), boxTabLabel(b), approvalBoxKindName(b)});
    const ApprovalBoxKind chosen = container.read(selectedApprovalBoxProvider);
    tabs.selected = approvalBoxKindName(chosen);
    // The callback is stored in the chip bar's options, so it holds a guarded pointer and does
    // nothing once the page is gone.
    QPointer<ApprovalBoxesPage> self = this;
    tabs.onSelect = [self](const QString& value) {
        if (!self) return;
        for (ApprovalBoxKind b : kBoxes)
            if (approvalBoxKindName(b) == value) self->choose(b);
    };
    tabs_ = new FilterChipBar(tabs);
    tabs_->setObjectName(QStringLiteral("appr-boxes"));
    ListHeader::Options header;
    header.title = QStringLiteral("결재");
    header.actions = {new DraftButton(container, false)};
    header.extra = tabs_;
    col->addWidget(new ListHeader(header));
    body_ = new QWidget;
    plainColumn(body_);
    col->addWidget(body_, 1);
    // The tabs and the body have to exist before this binding, since showBox writes to both.
    bindView(this, container, selectedApprovalBoxProvider, [this](ApprovalBoxKind box) { showBox(box); });
    bindViewAll(this, [this] { recount(); }, on(container, railCountsProvider), on(container, pendingApprovalsProvider));
    bindLocation(this, [this](const QString& location) {
        // Kept in the page as well as passed on, because showBox gives it to each list it makes
        // later.
        openId_ = openDocumentOf(location);
        if (list_) list_->setOpenId(openId_);
    });
}

bool ApprovalBoxesPage::standalone() const {
    // A fixed choice wins. Without one the window's width is read on each call, so the answer can
    // change when the window is resized.
    if (standalone_) return *standalone_;
    return isPhoneWidth(window()->width());
}

void ApprovalBoxesPage::choose(ApprovalBoxKind box) {
    // The list is not touched here: the change comes back through the binding to showBox.
    container_.read(selectedApprovalBoxProvider.notifier()).set(box);
    if (!standalone()) goToApprovalsRoot(this, container_);
}

void ApprovalBoxesPage::showBox(ApprovalBoxKind box) {
    tabs_->setSelected(approvalBoxKindName(box));
    // Keyed by its box: a new box starts a fresh list at one page.
    if (list_ && list_->box() == box) return;
    if (list_) {
        // deleteLater waits for the event loop, so without hiding it the old list would stay
        // visible beside the new one until then.
        list_->hide();
        list_->deleteLater();
    }
    list_ = new ApprovalListView(container_, box, standalone());
    list_->setOpenId(openId_);
    body_->layout()->addWidget(list_);
    recount();
}

void ApprovalBoxesPage::recount() {
    if (!container_.lifetime()) return;
    const PendingApprovalsState& pending = container_.read(pendingApprovalsProvider);
    std::size_t listed = 0;
    // With nothing committed the result is 0 whatever the pages hold, so the walk is skipped.
    if (!pending.committed.empty()) {
        // The to-do pages some view has made, from 1 on.
        std::set<QString> ids;
        for (int n = 1;; ++n) {
            const auto page = approvalPageProvider(ApprovalPageKey{ApprovalBoxKind::todo, n});
            // This is the only way out of the loop. It is asked before the read, so that counting
            // stops at the first page no view has made and does not read further ones.
            if (!container_.exists(page)) break;
            const AsyncValue<ListPage<ApprovalSummary>>& v = container_.read(page);
            // A page with no value yet adds no ids, but the walk still goes on to the next one.
            if (v.value)
                for (const ApprovalSummary& s : v.value->items) ids.insert(s.id);
        }
        // The set keeps an id once even if two pages list it. With 7 and 9 committed and 7 on
        // pages 1 and 2, listed becomes 1.
        for (const QString& id : pending.committed) listed += ids.count(id);
    }
    todoCount_ = todoTabCount(container_.read(railCountsProvider).approvals, pending.scheduled.size(), listed);
    tabs_->setCounts({{kTodoTab, todoCount_}});
}

ApprovalDocumentPage::ApprovalDocumentPage(Container& container, const QString& documentId, QWidget* parent)
    : QWidget(parent), documentId_(documentId) {
    setObjectName(QStringLiteral("approval-document-page"));

    auto* phone = new QWidget;
    auto* col = new QVBoxLayout(phone);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 16, 4);
    bar->setSpacing(4);
    bar->addWidget(new BackButton([](QWidget* b) { goBackFromRoom(b); }));
    phoneTitle_ = new TextBlock(QString(), themeOf(phone).font(KitText::sheetTitle), &AppPalette::textPrimary);
    phoneTitle_->setObjectName(QStringLiteral("appr-page-title"));
    phoneTitle_->setMaximumLines(1);
    bar->addWidget(phoneTitle_, 1);
    col->addLayout(bar);
    phoneView_ = new ApprovalDocumentView(container, documentId, false);
    col->addWidget(withSourceBanner(container, ConnectedSystem::intranet, phoneView_), 1);
    // The title names the chosen box, not the document, and follows a change of box while the page
    // is open.
    bindView(this, container, selectedApprovalBoxProvider, [this](ApprovalBoxKind box) { phoneTitle_->setText(approvalBoxLabel(box)); });

    paneView_ = new ApprovalDocumentView(container, documentId, true);
    auto* pane = new HeaderedPane(new ContentHeader({QStringLiteral("결재"), nullptr, {}, {}, {}}), paneView_);

    // Both forms are kept; the comment follows from one to the other, so crossing the phone
    // width loses nothing typed.
    for (auto [from, to] : {std::pair{phoneView_, paneView_}, std::pair{paneView_, phoneView_}}) {
        ApprovalCommentField* source = from->commentField();
        ApprovalCommentField* target = to->commentField();
        connect(source, &QPlainTextEdit::textChanged, target, [source, target] {
            // setPlainText makes the target emit textChanged too, which runs the opposite
            // connection. The comparison ends that echo, since both texts are equal by then;
            // without it the two fields would keep setting each other.
            if (target->toPlainText() != source->toPlainText()) target->setPlainText(source->toPlainText());
        });
    }
    forms_ = new PhoneOrDesktop(phone, pane);
    fillWithChild(this, forms_);
}

QString ApprovalDocumentPage::phoneTitle() const { return phoneTitle_->text(); }

QWidget* makeApprovalsPage(Container& container) {
    // Phone: the banner over the standalone boxes, the labelled drafting button at the top.
    auto* phone = new QWidget;
    phone->setObjectName(QStringLiteral("approval-boxes"));
    auto* col = plainColumn(phone);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 12, 4);
    bar->addWidget(new TextBlock(QStringLiteral("결재"), themeOf(phone).font(KitText::sheetTitle), &AppPalette::textPrimary), 1);
    bar->addWidget(new DraftButton(container, true));
    col->addLayout(bar);
    // Fixed to standalone, so a tab change in this form never navigates, whatever the window's
    // width.
    col->addWidget(withSourceBanner(container, ConnectedSystem::intranet, new ApprovalBoxesPage(container, true)), 1);
    return new PhoneOrDesktop(phone, new EmptyPane(QStringLiteral("결재"), QStringLiteral("결재 문서를 골라 주세요"), glyph::fileText));
}

QWidget* makeApprovalDocumentPage(Container& container, const QString& id) { return new ApprovalDocumentPage(container, id); }

}  // namespace kesto
