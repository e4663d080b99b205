/*
 * Opens the drafting screen for a new approval document: the intranet's own page through the link
 * opener or, while the intranet runs on sample data, a form that sends nothing. startDraft() makes
 * that choice on a press of DraftButton. openSampleDraftComposer() puts the form in a dialog or on
 * a phone page and finishes once that holder is destroyed. The composer does not close itself; it
 * emits closeRequested, and whoever opened it takes the holder down. Since views may vanish during
 * a wait, the coroutines hold them through QPointer and test the container's lifetime before going
 * back to it.
 */
#include "approvals/approval_draft.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>

#include "approvals/approval_line_views.h"
#include "approvals/approvals_api.h"
#include "connections/sample_data_flags.h"
#include "core/api_error.h"
#include "core/async.h"
#include "core/async_value.h"
#include "core/bind.h"
#include "core/helpers.h"
#include "frame_model/phone_pages.h"
#include "ui/buttons.h"
#include "ui/dialogs.h"
#include "ui/field_box.h"
#include "ui/filter_chips.h"
#include "ui/marks.h"
#include "ui/morph_button.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/toast.h"
#include "ui/window_size_watch.h"

namespace kesto {

// The key of a form, not its display text. The chips use it as their value and in their object
// names, and the composer finds the form again by comparing it, so the names have to differ from
// one another.
QString sampleDraftFormName(SampleDraftForm form) {
    switch (form) {
    case SampleDraftForm::cooperation: return QStringLiteral("cooperation");
    case SampleDraftForm::expense: return QStringLiteral("expense");
    case SampleDraftForm::purchase: return QStringLiteral("purchase");
    case SampleDraftForm::leave: return QStringLiteral("leave");
    }
    // Reached just for a value outside the enumeration. With no default case, a compiler that
    // warns about unhandled enumerators can point out a newly added form.
    return {};
}

QString sampleDraftFormLabel(SampleDraftForm form) {
    switch (form) {
    case SampleDraftForm::cooperation: return QStringLiteral("업무 협조");
    case SampleDraftForm::expense: return QStringLiteral("지출 결의");
    case SampleDraftForm::purchase: return QStringLiteral("구매 요청");
    case SampleDraftForm::leave: return QStringLiteral("휴가 신청");
    }
    return {};
}

bool sampleDraftFormHasAmount(SampleDraftForm form) { return form == SampleDraftForm::expense || form == SampleDraftForm::purchase; }

namespace {

// Sets the order of the chips, and a form left out here cannot be picked. The size has to match
// the list: an array with room to spare would be filled up with the enumerator of value 0.
const std::array<SampleDraftForm, 4> kForms{SampleDraftForm::cooperation, SampleDraftForm::expense, SampleDraftForm::purchase,
                                            SampleDraftForm::leave};

// The scope may have gone while a coroutine was waiting; the message is then dropped.
void showDraftSnack(const QPointer<ToastPlacementScope>& scope, const QString& text) {
    if (scope) scope->toasts().show(text);
}

// The information box at the top of the form.
class NoteBox : public QWidget {
public:
    NoteBox() {
        setObjectName(QStringLiteral("draft-sample-note"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        row->addWidget(new GlyphMark(glyph::info, 18, &AppPalette::accent, 20), 0, Qt::AlignTop);
        auto* t = new TextBlock(QStringLiteral("예시 화면입니다 — 인트라넷이 연결되면 회사의 기안 화면이 열려요. 여기서 상신해도 실제로 보내지지 않아요."),
                                themeOf(this).font(TextRole::bodyMedium, 13), &AppPalette::textPrimary);
        row->addWidget(t, 1);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppPalette::of(this).accentSoft);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// Takes away the edit's own background and border, because the edits are placed inside a FieldBox.
// The font set here also counts for the body's height, which is measured afterwards.
void styleEdit(QWidget* edit) {
    edit->setFont(themeOf(edit).font(KitText::reading));
    edit->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
}

TextBlock* errorLine(const QString& text) {
    auto* t = new TextBlock(text, themeOf(nullptr).font(TextRole::labelSmall, 12), &AppPalette::danger);
    // An explicit hide() is needed: a child that was never hidden would appear together with its
    // parent. check() shows the line when its field is empty.
    t->hide();
    return t;
}

}  // namespace

// ---- the button ------------------------------------------------------------------------------

DraftButton::DraftButton(Container& container, bool labelled, QWidget* parent) : QWidget(parent) {
    if (labelled) {
        auto* b = new AppButton(ButtonKind::outlined, QStringLiteral("기안"));
        b->setIcon(glyph::squarePen);
        button_ = b;
    } else {
        button_ = new AppIconButton(glyph::squarePen, QStringLiteral("기안"), 40, 20);
    }
    button_->setObjectName(QStringLiteral("appr-draft"));
    fillWithChild(this, button_);
    // Loaded while the button shows, so a press has both at hand.
    bindView(this, container, draftUrlProvider, [](const auto&) {});
    bindView(this, container, sampleDataFlagsProvider, [](const auto&) {});
    // The container is kept as a plain pointer, so it has to outlive the button. The view goes
    // along as a QPointer because startDraft() can still be running when the button is deleted.
    Container* c = &container;
    QPointer<QWidget> self = this;
    connect(button_, &QAbstractButton::clicked, this, [c, self] {
        runDetached(startDraft(self, c), QStringLiteral("기안 화면을 열지 못했습니다"));
    });
}

// Both parameters are taken by value, so they are copied into the coroutine and stay usable after
// the click handler has returned.
QCoro::Task<void> startDraft(QPointer<QWidget> view, Container* container) {
    LifeGuard life = container->lifetime();
    bool sample = false;
    try {
        const AsyncValue<SampleDataFlags>& now = container->read(sampleDataFlagsProvider);
        // A loaded value is used at once; the wait is needed only if the press comes before the
        // flags are there. `now` refers into the container and is not touched after the wait.
        if (now.hasValue()) {
            sample = now.value->intranet;
        } else {
            const SampleDataFlags flags = co_await awaitValue(*container, sampleDataFlagsProvider);
            sample = flags.intranet;
        }
    } catch (...) {
        sample = false;  // unknown: the intranet counts as real
    }
    // The wait above may have outlived the button or the container; without either there is
    // nothing to open from.
    if (!view || !life.alive()) co_return;
    if (sample) {
        co_await openSampleDraftComposer(view, container);
        co_return;
    }
    // The toast scope and the link opener are fetched before the next wait. After it the view and
    // the container may be gone, and the code that follows needs just these local copies.
    QPointer<ToastPlacementScope> scope = ToastPlacementScope::of(view);
    const LinkOpener open = container->read(linkOpenerProvider);
    try {
        QUrl url;
        const AsyncValue<QUrl>& now = container->read(draftUrlProvider);
        if (now.hasValue()) url = *now.value;
        else url = co_await awaitValue(*container, draftUrlProvider);
        // An empty opener and one that reports failure end in the same message.
        if (!open || !open(url)) showDraftSnack(scope, QStringLiteral("기안 화면을 열 수 없어요"));
    } catch (const ApiError& e) {
        // Drops the failed result so that a later press can ask for the address again. This is the
        // one use of the container after the wait, hence the lifetime test.
        if (life.alive()) container->invalidate(draftUrlProvider);
        // One error code gets a fixed sentence; other API errors show the message they came with.
        showDraftSnack(scope, e.code() == QLatin1String("intranet_unavailable") ? QStringLiteral("사내 인트라넷에 연결할 수 없습니다")
                                                                               : e.message());
    } catch (...) {
        showDraftSnack(scope, QStringLiteral("기안 화면을 열 수 없어요"));
    }
}

// ---- the composer ----------------------------------------------------------------------------

SampleDraftComposer::SampleDraftComposer(bool inDialog, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("draft-sample-page"));
    const AppTheme& theme = themeOf(this);
    auto* outer = plainColumn(this);

    // The top bar: close, "기안 작성".
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(inDialog ? 8 : 4, 8, 16, 8);
    bar->setSpacing(4);
    auto* close = new AppIconButton(glyph::close, QStringLiteral("닫기"), 40, 22);
    close->setObjectName(QStringLiteral("draft-close"));
    connect(close, &QAbstractButton::clicked, this, &SampleDraftComposer::closeRequested);
    bar->addWidget(close);
    bar->addWidget(new TextBlock(QStringLiteral("기안 작성"), theme.font(KitText::sheetTitle), &AppPalette::textPrimary), 1);
    outer->addLayout(bar);

    auto* form = new QWidget;
    auto* col = plainColumn(form, QMargins(20, 4, 20, 20));
    col->addWidget(new NoteBox);
    const auto section = [&](const QString& title) {
        col->addSpacing(20);
        col->addWidget(new TextBlock(title, theme.font(TextRole::titleSmall, 14, 700), &AppPalette::textPrimary));
        col->addSpacing(8);
    };
    section(QStringLiteral("문서 종류"));
    std::vector<ChoiceChipRow::Option> options;
    // The name goes in as the chip's value and the label as its text; the callback below gets the
    // name back and looks up its form. A press on "지출 결의" arrives as "expense" and leads to
    // choose(SampleDraftForm::expense).
    for (SampleDraftForm f : kForms) options.push_back({sampleDraftFormName(f), sampleDraftFormLabel(f)});
    // Callbacks handed to child widgets hold the composer weakly and do nothing once it is gone.
    QPointer<SampleDraftComposer> self = this;
    auto* chips = new ChoiceChipRow(
        options, sampleDraftFormName(kind_),
        [self](const QString& value) {
            if (!self) return;
            for (SampleDraftForm f : kForms)
                if (sampleDraftFormName(f) == value) self->choose(f);
        },
        [](const QString& value) { return QStringLiteral("draft-kind-") + value; });
    chips->setObjectName(QStringLiteral("draft-kinds"));
    col->addWidget(chips);

    section(QStringLiteral("제목"));
    title_ = new QLineEdit;
    title_->setObjectName(QStringLiteral("draft-title"));
    title_->setPlaceholderText(QStringLiteral("예: 11월 팀 워크숍 장소 협조 요청"));
    title_->setMaxLength(100);
    styleEdit(title_);
    col->addWidget(new FieldBox(title_));
    titleError_ = errorLine(QStringLiteral("제목을 입력하세요"));
    titleError_->setObjectName(QStringLiteral("draft-title-error"));
    col->addWidget(titleError_);

    section(QStringLiteral("결재선"));
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("draft-line"));
    auto* lr = new QHBoxLayout(line);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(8);
    // A fixed example line, not read from anywhere. Three nodes give two arrows, as the first node
    // has none in front of it.
    const std::array<std::pair<const char16_t*, const char16_t*>, 3> steps{{{u"나", u"기안"}, {u"팀장", u"검토"}, {u"부서장", u"승인"}}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) lr->addWidget(new GlyphMark(glyph::arrowRight, 16, &AppPalette::textTertiary, 18), 0, Qt::AlignVCenter);
        lr->addWidget(new LinePreviewNode(QString::fromUtf16(steps[i].first), QString::fromUtf16(steps[i].second)));
    }
    lr->addStretch(1);
    col->addWidget(line);

    // Heading, gaps and field share one widget, unlike the other sections, so that choose() can
    // hide them together without leaving an empty gap.
    amountSection_ = new QWidget;
    auto* ac = plainColumn(amountSection_);
    ac->addSpacing(20);
    ac->addWidget(new TextBlock(QStringLiteral("금액"), theme.font(TextRole::titleSmall, 14, 700), &AppPalette::textPrimary));
    ac->addSpacing(8);
    amount_ = new QLineEdit;
    amount_->setObjectName(QStringLiteral("draft-amount"));
    amount_->setPlaceholderText(QStringLiteral("0"));
    amount_->setInputMethodHints(Qt::ImhDigitsOnly);
    // The input hint merely suggests a keyboard; the validator is what keeps other characters out.
    // Pasting "12000" works, while "12,000" is refused as a whole. The empty text matches too, so
    // the field can be cleared.
    amount_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), amount_));
    styleEdit(amount_);
    ac->addWidget(new FieldBox(amount_, new TextBlock(QStringLiteral("원"), theme.font(KitText::reading), &AppPalette::textSecondary)));
    amountSection_->hide();
    col->addWidget(amountSection_);

    section(QStringLiteral("내용"));
    body_ = new QPlainTextEdit;
    body_->setObjectName(QStringLiteral("draft-body"));
    body_->setPlaceholderText(QStringLiteral("목적, 일정, 필요한 협조 내용을 적어 주세요"));
    // Tab moves on to the next field instead of putting a tab character into the text.
    body_->setTabChangesFocus(true);
    styleEdit(body_);
    const double lineHeight = QFontMetricsF(body_->font()).lineSpacing();
    // Between six and twelve lines plus 8 px: a line spacing of 20 gives 128 and 248. Longer text
    // scrolls inside the field.
    body_->setMinimumHeight(int(std::ceil(lineHeight * 6)) + 8);
    body_->setMaximumHeight(int(std::ceil(lineHeight * 12)) + 8);
    connect(body_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = body_->toPlainText();
        // QPlainTextEdit has no length limit of its own, so overlong text is cut here.
        // setPlainText() emits textChanged again; the second pass finds 2000 characters, which is
        // not over the limit, and the recursion ends.
        if (text.size() > 2000) body_->setPlainText(text.left(2000));
    });
    col->addWidget(new FieldBox(body_));
    bodyError_ = errorLine(QStringLiteral("내용을 입력하세요"));
    bodyError_->setObjectName(QStringLiteral("draft-body-error"));
    col->addWidget(bodyError_);

    section(QStringLiteral("첨부"));
    auto* attach = new AppButton(ButtonKind::outlined, QStringLiteral("파일 첨부 (예시 화면에서는 쓸 수 없어요)"));
    attach->setObjectName(QStringLiteral("draft-attach"));
    attach->setIcon(glyph::paperclip);
    attach->setEnabled(false);
    col->addWidget(attach, 0, Qt::AlignLeft);
    col->addStretch(1);
    // Enter in the title leads on to the body; it does not submit.
    connect(title_, &QLineEdit::returnPressed, body_, [this] { body_->setFocus(Qt::TabFocusReason); });
    // The form alone scrolls. The bars above and below are outside the scroll area, so close and
    // submit stay in reach.
    outer->addWidget(makeClearScrollArea(form), 1);

    // The bottom bar: "취소" and the submit button, twice as wide.
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(20, 12, 20, 16);
    bottom->setSpacing(8);
    auto* cancel = new AppButton(ButtonKind::outlined, QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("draft-cancel"));
    cancel->setMinimumHeight(48);
    // With the width hints ignored, the stretch factors alone divide the row. In the 560 px dialog
    // 560 - 40 - 8 = 512 is left, about 171 for cancel and 341 for submit, however long the labels
    // are.
    cancel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(cancel, &QAbstractButton::clicked, this, &SampleDraftComposer::closeRequested);
    bottom->addWidget(cancel, 1);
    MorphButton::Options mo;
    mo.key = QStringLiteral("draft-submit");
    mo.style = MorphStyle::pill;
    mo.labels = {QStringLiteral("상신"), QStringLiteral("올리는 중"), QStringLiteral("올렸어요"), QStringLiteral("다시 시도")};
    mo.height = 48;
    mo.onPressed = [self] {
        if (self) self->submit();
    };
    auto* submit = new MorphButton(mo);
    submit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    bottom->addWidget(submit, 2);
    outer->addLayout(bottom);
    repaintOnPaletteChange(this);
}

void SampleDraftComposer::choose(SampleDraftForm kind) {
    kind_ = kind;
    // A kind without an amount hides the field; its text stays for the way back.
    amountSection_->setVisible(sampleDraftFormHasAmount(kind));
    // Looks the row up by the object name given in the constructor; if the two differ, the
    // selection silently stops following. Setting it here keeps the chips right even when choose()
    // is not called from a chip.
    if (auto* chips = findChild<ChoiceChipRow*>(QStringLiteral("draft-kinds"))) chips->setSelected(sampleDraftFormName(kind));
}

bool SampleDraftComposer::check() {
    // Both fields are judged before returning, so both errors can show at once. Blanks count as
    // empty: a title of two spaces with the body "a" shows the title error and gives false. The
    // errors are updated here, not while typing.
    const bool titleOk = !title_->text().trimmed().isEmpty();
    const bool bodyOk = !body_->toPlainText().trimmed().isEmpty();
    titleError_->setVisible(!titleOk);
    bodyError_->setVisible(!bodyOk);
    return titleOk && bodyOk;
}

// Nothing is sent. A filled-in form leads to a dialog saying so, and closing that dialog ends the
// composer as well.
void SampleDraftComposer::submit() {
    if (!check()) return;
    QPointer<DialogFrame> dialog = new DialogFrame(QStringLiteral("예시 화면이에요"), window());
    dialog->setObjectName(QStringLiteral("draft-sample-done"));
    auto* body = new TextBlock(QStringLiteral("「") + title_->text().trimmed() +
                                   QStringLiteral("」 문서는 실제로 상신되지 않았어요. 인트라넷이 연결되면 회사의 기안 화면에서 올릴 수 있어요."),
                               themeOf(dialog).font(TextRole::bodyMedium), &AppPalette::textSecondary, dialog);
    body->setObjectName(QStringLiteral("draft-sample-done-text"));
    body->setLineHeight(1.5);
    // A window 1000 px wide gives 400, one of 360 gives 264, and one of 250 would give 154 and is
    // raised to 200.
    const int w = std::clamp(window()->width() - 96, 200, 400);
    body->setFixedWidth(w);
    // The height of wrapped text depends on its width and line height, so this must come after
    // both are set; otherwise the last lines may not fit.
    body->setMinimumHeight(body->heightForWidth(w));
    dialog->setBody(body);
    auto* ok = new AppButton(ButtonKind::solid, QStringLiteral("확인"));
    ok->setObjectName(QStringLiteral("draft-sample-done-ok"));
    connect(ok, &QAbstractButton::clicked, dialog, [dialog] {
        if (dialog) dialog->accept();
    });
    dialog->setActions(ok);
    QPointer<SampleDraftComposer> self = this;
    // finished comes for accepting and for dismissing alike, so leaving with Escape also closes
    // the composer. The dialog is still emitting the signal here, so it is deleted later, from the
    // event loop.
    connect(dialog, &QDialog::finished, this, [self, dialog] {
        if (dialog) dialog->deleteLater();
        if (self) emit self->closeRequested();
    });
    dialog->open();
}

QCoro::Task<void> openSampleDraftComposer(QPointer<QWidget> context, Container* container) {
    // Nothing waits before the loop at the end, so this one test covers the uses of the view
    // below.
    if (!context) co_return;
    auto done = std::make_shared<Wakeup>();
    // The flag remembers that the holder has gone, and the wakeup ends the wait. The loop tests
    // the flag first, so a finish before the wait is not missed and a wakeup without it just waits
    // again. Both are shared because the signal connection and the coroutine may end in either
    // order.
    auto closed = std::make_shared<bool>(false);
    std::function<void()> finish = [done, closed] {
        *closed = true;
        done->fire();
    };
    QWidget* window = context->window();
    // Chosen by the window's width at the moment of opening; a later resize does not move the form
    // to the other kind of holder.
    if (!isPhoneWidth(window->width())) {
        QPointer<DialogFrame> dialog = new DialogFrame(QString(), window);
        dialog->setObjectName(QStringLiteral("draft-sample-dialog"));
        auto* composer = new SampleDraftComposer(true);
        // A window 1000 px high gives 720, one of 600 gives 552, and one of 380 would give 332 and
        // is raised to 360.
        composer->setFixedSize(560, std::min(720, std::max(360, window->height() - 48)));
        dialog->setBody(composer);
        // The way out runs from closeRequested through reject() and finished to deleteLater(), and
        // the destruction then calls `finish`.
        QObject::connect(composer, &SampleDraftComposer::closeRequested, dialog, [dialog] {
            if (dialog) dialog->reject();
        });
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
            if (dialog) dialog->deleteLater();
        });
        // Tied to destruction instead of finished, so the waiting coroutine is also released when
        // the window is torn down with the dialog still open.
        QObject::connect(dialog, &QObject::destroyed, finish);
        dialog->open();
    } else {
        auto* composer = new SampleDraftComposer(false);
        PhoneRouteFrame* frame = pushPhoneRouteFrame(context, *container, QStringLiteral("draft"), composer, PhoneTab::approvals);
        QPointer<PhoneRouteFrame> page = frame;
        QObject::connect(composer, &SampleDraftComposer::closeRequested, composer, [page] {
            if (page) page->close();
        });
        // Without a frame no destruction would ever be reported, so `finish` runs at once and the
        // loop below does not wait.
        if (frame) QObject::connect(frame, &QObject::destroyed, finish);
        else finish();
    }
    while (!*closed) co_await done->wait();
}

}  // namespace kesto
