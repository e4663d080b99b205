/*
 * Fetches which company systems still show sample data and draws the two marks for it, a banner
 * and a chip. The provider watches the chat session, asks the server through that session's client
 * and turns the answer into two flags. A banner binds to the provider and passes each new value
 * through sampleFlagOf to setShown, which opens or collapses it. withSourceBanner stacks such a
 * banner over a screen's body, while the chip reads no flags and leaves its visibility to its
 * owner.
 */
#include "connections/sample_data_flags.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/api_client.h"
#include "core/async.h"
#include "core/api_facade.h"
#include "core/bind.h"
#include "core/log.h"
#include "link/chat_session.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr char32_t kInfoGlyph = 0xE0F9;  // a circled "i"
const QString kBannerText = QStringLiteral("예시 데이터입니다 — 관리자가 연결 설정을 마치면 실제 데이터가 표시됩니다");

// Checks the type before get<bool>(), so "intranet": 1 or "intranet": "true" counts as false and
// does not throw.
bool isTrue(const Json& body, const char* key) {
    if (!body.is_object()) return false;
    auto it = body.find(key);
    return it != body.end() && it->is_boolean() && it->get<bool>();
}

AsyncProvider<SampleDataFlags> makeSampleDataFlagsProvider() {
    AsyncProvider<SampleDataFlags> holder{"sampleDataFlagsProvider", [](Ref& ref) -> QCoro::Task<SampleDataFlags> {
        const std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);  // fetched again per session
        // Without a session or its API there is nobody to ask, so both flags are false and no
        // request is sent.
        if (!session || !session->chatApi) co_return SampleDataFlags{};
        // The shared pointer keeps the client alive across the await, even if the session is
        // replaced meanwhile. A failed request leaves this coroutine as an exception.
        std::shared_ptr<ApiClient> api = session->chatApi->clientPtr();
        const Json body = co_await api->get(QStringLiteral("/api/connections/sample"));
        co_return SampleDataFlags::fromJson(body);
    }};
    holder.setDisposedWhenUnused(true);
    return holder;
}
}  // namespace

QString connectedSystemText(ConnectedSystem system) {
    return system == ConnectedSystem::intranet ? QStringLiteral("ConnectedSystem.intranet") : QStringLiteral("ConnectedSystem.mail");
}

// The values fill the struct by position, so their order must match the field order: intranet,
// then mail.
SampleDataFlags SampleDataFlags::fromJson(const Json& body) { return {isTrue(body, "intranet"), isTrue(body, "mail")}; }

const AsyncProvider<SampleDataFlags> sampleDataFlagsProvider = makeSampleDataFlagsProvider();

bool sampleFlagOf(const AsyncValue<SampleDataFlags>& flags, ConnectedSystem system) {
    // hasValue() is tested first, so the pointer is followed only when there is a value.
    return flags.hasValue() && flags.valueOrNull() && flags.valueOrNull()->of(system);
}

// ---- banner ---------------------------------------------------------------------------------

SampleDataBanner::SampleDataBanner(Container& container, ConnectedSystem system, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sample-data-banner"));
    auto* row = new QVBoxLayout(this);
    // The left margin of 44 clears the glyph, which is painted from x 16 to 34, and leaves a gap
    // of 10. The bottom margin has one pixel more than the top for the border line.
    row->setContentsMargins(44, 10, 16, 11);
    text_ = new TextBlock(kBannerText, themeOf(this).font(TextRole::labelLarge), &AppPalette::warning, this);
    row->addWidget(text_);
    repaintOnPaletteChange(this);
    // Starts collapsed, before the binding exists, so no empty bar shows while the flags load.
    setShown(false);
    bindView(this, container, sampleDataFlagsProvider,
             [this, system](const AsyncValue<SampleDataFlags>& flags) { setShown(sampleFlagOf(flags, system)); });
}

void SampleDataBanner::setShown(bool shown) {
    shown_ = shown;
    text_->setVisible(shown);
    if (shown) {
        // Undoes setFixedHeight(0), which had set both the minimum and the maximum. With the
        // maximum left at 0 the bar could never open again.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setAccessibleName(kBannerText);
    } else {
        setFixedHeight(0);
        setAccessibleName({});
    }
    // sizeHint() depends on shown_, so the parent layout has to ask for it again.
    updateGeometry();
    update();
}

QSize SampleDataBanner::sizeHint() const { return shown_ ? QWidget::sizeHint() : QSize(0, 0); }

void SampleDataBanner::paintEvent(QPaintEvent*) {
    if (!shown_) return;
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.fillRect(rect(), pal.warningSoft);
    p.fillRect(QRect(0, height() - 1, width(), 1), pal.warningBorder);
    // Centres the 18 pixel glyph in the height above the border line: at a height of 41 it starts
    // at (41 - 1 - 18) / 2 = 11.
    paintGlyph(p, QRectF(16, (height() - 1 - 18) / 2.0, 18, 18), kInfoGlyph, pal.warning, 18);
}

QWidget* withSourceBanner(Container& container, ConnectedSystem system, QWidget* body, QWidget* parent) {
    auto* stack = new QWidget(parent);
    stack->setObjectName(QStringLiteral("source-banner-stack"));
    auto* col = new QVBoxLayout(stack);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* banner = new SampleDataBanner(container, system, stack);
    // Replaces the object name that the banner's constructor has set.
    banner->setObjectName(QStringLiteral("sample-banner"));
    col->addWidget(banner);
    // addWidget makes the stack the parent of body, so body is deleted with it.
    col->addWidget(body, 1);
    return stack;
}

// ---- chip -----------------------------------------------------------------------------------

SampleDataChip::SampleDataChip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("home-sample-chip"));
    setToolTip(QStringLiteral("관리자가 사내 시스템 연결을 마치기 전이라 예시 숫자를 보여 줍니다"));
    setAccessibleName(QStringLiteral("예시 데이터"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnPaletteChange(this);
}

QSize SampleDataChip::sizeHint() const {
    const QFontMetrics fm(themeOf(this).font(KitText::tag));
    // Adds 8 pixels at each side and 3 above and below. The text and font must match paintEvent: a
    // text 60 wide and 14 high gives a pill of 76 by 20 with a corner radius of 10.
    return {fm.horizontalAdvance(QStringLiteral("예시 데이터")) + 16, fm.height() + 6};
}

void SampleDataChip::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.warningSoft);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setFont(themeOf(this).font(KitText::tag));
    p.setPen(pal.warning);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("예시 데이터"));
}

}  // namespace kesto
