/*
 * Turns the app's state into two settings cards: general system information and the status of each
 * connection. The functions in the first half choose texts and tones without touching widgets, and
 * the cards bind providers to rows and pass the values through them. User actions of the general
 * card run as detached coroutines that can outlast it, so they hold a guarded pointer and a
 * lifetime guard and test what they still need after a wait. The outcome of an autostart change
 * returns through setErrorText, which also puts the switch back on the held value.
 */
#include "settings/system_cards.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

#include "connections/sample_data_flags.h"
#include "core/async.h"
#include "core/bind.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/platform_kind.h"
#include "frame_model/intranet_site.h"
#include "link/chat_session.h"
#include "mail/mail_state.h"
#include "people/org_tree.h"
#include "platform/autostart.h"
#include "session/guest_trial.h"
#include "session/server_address.h"
#include "session/server_address_dialogs.h"
#include "settings/licences_page.h"
#include "ui/buttons.h"
#include "ui/marks.h"
#include "ui/paint_utils.h"
#include "ui/rows.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "update/update_settings.h"

namespace kesto {

// ---- the rules ---------------------------------------------------------------------------------

namespace {

// Walks the tree depth first and adds to the same two results at every level. Each unit counts as
// a department, at any depth, but people are gathered by id. A unit with p1 and p2 whose child
// unit has p2 and p3 gives 2 departments and 3 people.
void countUnits(const std::vector<OrgUnit>& units, int& departments, QSet<QString>& people) {
    for (const OrgUnit& u : units) {
        ++departments;
        for (const Person& p : u.members) people.insert(p.id);
        countUnits(u.children, departments, people);
    }
}

}  // namespace

// An empty tree gives 0 and 0. The set lives across all roots, so a person listed under two of
// them is still counted once.
OrgTreeCount countOrgTree(const OrgTree& roots) {
    int departments = 0;
    QSet<QString> people;
    countUnits(roots, departments, people);
    return {departments, int(people.size())};
}

// The description is empty because nothing is known yet. The connection card also starts its rows
// with this status.
ConnectionStatus loadingConnectionStatus() { return {QString(), QStringLiteral("확인 중"), StatusMarkTone::progress}; }

// An empty optional equals neither state, so a link that has not reported yet falls through to the
// checking status.
ConnectionStatus serverConnectionStatus(const std::optional<RealtimeLinkState>& link) {
    if (link == RealtimeLinkState::online)
        return {QStringLiteral("대화 · 조직도 · 캘린더를 주고받아요"), QStringLiteral("연결됨"), StatusMarkTone::done};
    if (link == RealtimeLinkState::offline)
        return {QStringLiteral("다시 연결하는 중이에요. 네트워크를 확인해 주세요"), QStringLiteral("끊김"), StatusMarkTone::rejected};
    return loadingConnectionStatus();
}

// The error is tested first and wins even if a value is held too; the value may be dereferenced
// only after both checks.
ConnectionStatus orgConnectionStatus(const AsyncValue<OrgTree>& tree) {
    if (tree.hasError()) return {QStringLiteral("조직도를 받지 못했어요"), QStringLiteral("받지 못함"), StatusMarkTone::rejected};
    if (!tree.value) return loadingConnectionStatus();
    const OrgTreeCount n = countOrgTree(*tree.value);
    // Decided by people and not by departments: three departments without a single member still
    // read as empty.
    if (n.members == 0)
        return {QStringLiteral("관리자가 부서 · 직원을 등록하면 보여요"), QStringLiteral("비어 있음"), StatusMarkTone::waiting};
    return {QStringLiteral("부서 %1개 · 직원 %2명 (관리자가 등록)").arg(n.departments).arg(n.members), QStringLiteral("연결됨"),
            StatusMarkTone::done};
}

// Serves both systems the flags cover. A set flag means the system still shows sample data, which
// is reported as waiting and not as an error.
ConnectionStatus sampleFlagConnectionStatus(const AsyncValue<SampleDataFlags>& flags, ConnectedSystem system) {
    if (flags.hasError()) return {QStringLiteral("연결 상태를 받지 못했어요"), QStringLiteral("확인 못 함"), StatusMarkTone::rejected};
    if (!flags.value) return loadingConnectionStatus();
    if (flags.value->of(system))
        return {QStringLiteral("관리자가 연결 설정을 마치면 실제 데이터가 보여요"), QStringLiteral("예시 데이터"), StatusMarkTone::waiting};
    // Everything that is not the intranet gets the mail wording, so a further system would need
    // its own text here.
    return {system == ConnectedSystem::intranet ? QStringLiteral("회사 인트라넷과 연결되어 있어요")
                                                : QStringLiteral("회사 메일 서버와 연결되어 있어요"),
            QStringLiteral("연결됨"), StatusMarkTone::done};
}

// The cases narrow step by step: failed, still loading, no address, verified, and last an address
// that still needs its password. The address is dereferenced only after the check that it exists.
ConnectionStatus mailAccountConnectionStatus(const AsyncValue<MailAccount>& account) {
    if (account.hasError())
        return {QStringLiteral("메일 계정 상태를 받지 못했어요"), QStringLiteral("확인 못 함"), StatusMarkTone::rejected};
    if (!account.value) return loadingConnectionStatus();
    const MailAccount& a = *account.value;
    if (!a.address) return {QStringLiteral("설정 → 메일에서 내 메일 계정을 연결해요"), QStringLiteral("연결 안 됨"), StatusMarkTone::info};
    if (a.verified) return {*a.address, QStringLiteral("연결됨"), StatusMarkTone::done};
    return {*a.address + QStringLiteral(" · 설정 → 메일에서 비밀번호를 다시 넣어 주세요"), QStringLiteral("확인 필요"),
            StatusMarkTone::waiting};
}

// There are two layers of absence. No outer value means the answer has not come; an outer value
// holding no address means that none is set.
ConnectionStatus portalConnectionStatus(const AsyncValue<std::optional<QString>>& address) {
    if (address.hasError())
        return {QStringLiteral("사내 사이트 주소를 받지 못했어요"), QStringLiteral("확인 못 함"), StatusMarkTone::rejected};
    if (!address.value) return loadingConnectionStatus();
    // An address of nothing but spaces counts as not set.
    if (*address.value && !(*address.value)->trimmed().isEmpty())
        return {QStringLiteral("DUDI 버튼이 사내 사이트를 열어요"), QStringLiteral("설정됨"), StatusMarkTone::done};
    return {QStringLiteral("관리자가 사내 사이트 주소를 넣으면 MINE이 열려요"), QStringLiteral("설정 안 됨"), StatusMarkTone::info};
}

QString appVersionRowText(const QString& version, bool demoBuild) {
    return demoBuild ? version + QStringLiteral(" · 시연용 빌드") : version;
}

// Whole names are compared, without regard to case or outer spaces, so each spelling of a family
// has to be listed. LINE Seed is credited under its full name; the others keep the spelling passed
// in, so " nanumgothic " gives "nanumgothic" followed by the licence.
QString fontCreditText(const QString& family) {
    static const QString ofl = QStringLiteral(" · SIL Open Font License 1.1");
    const QString f = family.trimmed();
    if (f.compare(QLatin1String("LINE Seed KR"), Qt::CaseInsensitive) == 0) return QStringLiteral("LINE Seed (LY Corp.)") + ofl;
    for (const char* free : {"Noto Sans CJK KR", "NanumGothic", "Nanum Gothic", "NanumBarunGothic"})
        if (f.compare(QLatin1String(free), Qt::CaseInsensitive) == 0) return f + ofl;
    if (f.compare(QLatin1String("Malgun Gothic"), Qt::CaseInsensitive) == 0) return f + QStringLiteral(" · Windows 기본 글꼴");
    // A face the system chose in place of ours: its licence is the system's.
    return f.isEmpty() ? QStringLiteral("시스템 글꼴") : f + QStringLiteral(" · 시스템 글꼴");
}

// Goes through the app's families in order of preference and gives the first installed one, in the
// spelling of the app's own list.
QString drawnAppFontFamily() {
    const QStringList chain = appFontFamilies();
    const QStringList installed = QFontDatabase::families();
    for (const QString& f : chain)
        if (installed.contains(f, Qt::CaseInsensitive)) return f;
    // With none of them installed, QFontInfo tells which family the system really picks for the
    // request, so the credit names the face on the screen.
    QFont font;
    font.setFamilies(chain);
    return QFontInfo(font).family();
}

// ---- the cards ---------------------------------------------------------------------------------

namespace {

// Passed to runDetached with both actions of the general card.
const QString kRowContext = QStringLiteral("시스템 설정");

// A title over its value, and an optional trailing control.
QWidget* infoRow(const QString& title, TextBlock* value, QWidget* trailing, QWidget* parent) {
    const AppTheme& theme = themeOf(parent);
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextBlock(title, theme.font(TextRole::titleSmall), &AppPalette::textPrimary, row));
    // Callers create the value and the trailing control under the card; the row takes them over,
    // so they are destroyed with it.
    value->setParent(row);
    texts->addWidget(value);
    // The stretch gives the texts all spare width and so pushes the control to the end of the
    // line.
    line->addLayout(texts, 1);
    if (trailing) {
        trailing->setParent(row);
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return row;
}

// A row that opens a page: its title, and a chevron of 18 pixels at the end that takes the
// accent while the pointer is over it. Aligned with the rows above it, so it paints no fill.
class EntryRow : public HoverButton {
public:
    EntryRow(const QString& title, QWidget* parent) : HoverButton(parent) {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Font and colours are read at paint time, so a theme change needs no more than a repaint.
        bindTheme(this, [this] { update(); });
    }
    // The 32 extra pixels hold the chevron and its gap. A font 20 high asks for 32 and is raised
    // to 36; one 30 high gets 42.
    QSize sizeHint() const override {
        const QFontMetrics m(themeOf(this).font(TextRole::titleSmall));
        return {m.horizontalAdvance(text()) + 32, qMax(36, m.height() + 12)};
    }
    // Lets a narrow card squeeze the row below the width of its title, while the height is kept.
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(themeOf(this).font(TextRole::titleSmall));
        p.setPen(pal.textPrimary);
        const QRectF r(rect());
        // Text and chevron share the width without touching: in a row 300 wide the title ends at
        // 272 and the chevron's cell runs from 278 to 300.
        p.drawText(r.adjusted(0, 0, -28, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        paintGlyph(p, QRectF(r.right() - 22, r.center().y() - 11, 22, 22), glyph::chevronRight,
                   isHovered() || isDown() ? pal.accent : pal.textSecondary, 18);
    }
};

// The key becomes the object name, by which the value can be found in the widget tree.
TextBlock* valueText(const QString& key, const QString& text, QWidget* parent) {
    auto* t = new TextBlock(text, themeOf(parent).font(TextRole::bodySmall), &AppPalette::textSecondary, parent);
    t->setObjectName(key);
    return t;
}

}  // namespace

// Adds its rows from top to bottom in the order they are shown. Values that can change start empty
// or off and are filled by their bindings; the font and icon credits are set once.
SystemGeneralCard::SystemGeneralCard(Container& container, QWidget* parent)
    : SettingsCard(QStringLiteral("일반"), {}, parent), container_(container) {
    setObjectName(QStringLiteral("settings-system-general"));
    const AppTheme& theme = themeOf(this);
    QPointer<SystemGeneralCard> self = this;

    // Start with the desktop session: the desktop build only.
    if (container.read(platformKindProvider) == PlatformKind::windows) {
        auto* title = new TextBlock(QStringLiteral("Windows 시작 시 자동 실행"), theme.font(TextRole::titleSmall), &AppPalette::textPrimary);
        autostart_ = new SwitchRow(
            QStringLiteral("autostart-switch"), false,
            [self](bool on) {
                if (self) runDetached(setAutostartFromSettings(self, on), kRowContext);
            },
            title, nullptr, this);
        autostart_->setAccessibleName(title->text());
        addChild(autostart_);
        // The delivered value is ignored, because refreshAutostart reads the provider itself and
        // can then also be called from setErrorText.
        bindView(this, container, autostartToggleProvider, [this](const AsyncValue<bool>&) { refreshAutostart(); });
    }

    // The server address, and the way to change it unless the build fixes it.
    auto* address = valueText(QStringLiteral("server-address"), QString(), this);
    // With a locked address no button is made, and infoRow then leaves the end of the line free.
    if (!container.read(appConfigProvider).serverAddressLocked) {
        serverChange_ = new AppButton(ButtonKind::text, QStringLiteral("바꾸기"), this);
        serverChange_->setObjectName(QStringLiteral("server-change"));
        serverChange_->setAccessibleName(QStringLiteral("서버 주소 바꾸기"));
        connect(serverChange_, &QAbstractButton::clicked, this, [self] {
            // The change waits for a dialog, so it runs detached and the click handler returns at
            // once.
            if (self) runDetached(changeServerAddressFromSettings(self), kRowContext);
        });
    }
    addChild(infoRow(QStringLiteral("서버 주소"), address, serverChange_, this));
    bindView(this, container, serverAddressProvider, [address](const QString& a) { address->setText(a); });

    auto* version = valueText(QStringLiteral("app-version"), QString(), this);
    addChild(infoRow(QStringLiteral("앱 버전"), version, nullptr, this));
    // Read once and captured by value; only the version is followed.
    const bool demo = container.read(demoBuildProvider);
    bindView(this, container, appVersionProvider, [version, demo](const AsyncValue<QString>& v) {
        // A failed lookup reads as an empty version.
        version->setText(appVersionRowText(v.hasValue() ? *v.value : QString(), demo));
    });

    addChild(new UpdateSettingsSection(container, this));

    // Credits the face that is really drawn, which can differ from the one the app prefers.
    addChild(infoRow(QStringLiteral("글꼴"), valueText(QStringLiteral("font-credit"), fontCreditText(drawnAppFontFamily()), this),
                     nullptr, this));
    addChild(infoRow(QStringLiteral("아이콘"),
                     valueText(QStringLiteral("icon-credit"),
                               QStringLiteral("Lucide · ISC License, 아이콘 움직임 AnimateIcons · MIT License"), this),
                     nullptr, this));

    auto* licences = new EntryRow(QStringLiteral("오픈소스 라이선스"), this);
    licences->setObjectName(QStringLiteral("open-licenses"));
    Container* c = &container;
    // The two guards cover different things: self the card, life the container behind the raw
    // pointer. Both must hold before the page is opened.
    LifeGuard life = container.lifetime();
    connect(licences, &QAbstractButton::clicked, this, [self, c, life] {
        if (self && life.alive()) showLicencesPage(self, *c);
    });
    addChild(licences);

    errorNote_ = new SettingsNote(QString(), true, this);
    errorNote_->setObjectName(QStringLiteral("system-general-error"));
    // Hidden until setErrorText brings a message.
    errorNote_->hide();
    addChild(errorNote_);
}

// Brings the switch in line with the provider. It does nothing on platforms where no switch was
// made, or once the container's lifetime is over. With no value held the switch shows off.
void SystemGeneralCard::refreshAutostart() {
    if (!autostart_ || !container_.lifetime()) return;
    const AsyncValue<bool>& v = container_.read(autostartToggleProvider);
    // The holder's value, also after a change that failed.
    autostart_->setValue(v.value.value_or(false));
    // Locked while the value is loading, so a second change cannot be started from the switch in
    // the meantime.
    autostart_->setEnabled(!v.isLoading());
}

// Without a text the note is emptied and hidden. The switch is refreshed here as well, because the
// tap has already moved it: if turning on fails while the held value is still false, it goes back
// to off without waiting for the provider to report anything.
void SystemGeneralCard::setErrorText(std::optional<QString> text) {
    error_ = std::move(text);
    errorNote_->setText(error_.value_or(QString()));
    errorNote_->setVisible(error_.has_value());
    refreshAutostart();
}

// The pointer is taken by value, so the coroutine keeps its own copy across the wait. The
// container is fetched before the wait, since the card may be gone afterwards.
QCoro::Task<void> setAutostartFromSettings(QPointer<SystemGeneralCard> card, bool enabled) {
    if (!card) co_return;
    Container& container = card->container();
    LifeGuard life = container.lifetime();
    bool failed = false;
    try {
        // Holding the toggle as a shared pointer keeps it alive until set has finished, even if
        // its provider lets go of it meanwhile.
        std::shared_ptr<AutostartToggle> toggle = container.read(autostartToggleProvider.notifier()).shared_from_this();
        co_await toggle->set(enabled);
    } catch (...) {
        // The kind of error is dropped; the card shows one fixed message for any failure.
        failed = true;
    }
    // Card and container can each end during the wait, and setErrorText uses both.
    if (!card || !life.alive()) co_return;
    // A success passes no text and so clears the message of an earlier failure.
    card->setErrorText(failed ? std::optional<QString>(kAutostartChangeFailed) : std::nullopt);
}

// Asks for the new address first and changes nothing until the dialog has returned one. The
// current address and the release setting are read before the wait.
QCoro::Task<void> changeServerAddressFromSettings(QPointer<SystemGeneralCard> card) {
    if (!card) co_return;
    Container* container = &card->container();
    LifeGuard life = container->lifetime();
    const QString current = container->read(serverAddressProvider);
    const bool release = container->read(appConfigProvider).release;
    const std::optional<QString> address = co_await showServerAddressChangeDialog(card, current, release);
    // No address means there is nothing to change. The container must still be alive, but the card
    // is not tested, as nothing below uses it.
    if (!address || !life.alive()) co_return;
    // The sign-out ends this page; the change goes on with the container alone.
    co_await changeServerAddress(*container, *address);
}

ConnectionStatusCard::ConnectionStatusCard(Container& container, QWidget* parent)
    : SettingsCard(QStringLiteral("연결 상태"), {}, parent) {
    setObjectName(QStringLiteral("settings-connection-status"));
    // Creates a row in the checking state, so it has a status before its source first reports. The
    // key becomes the object name that row() searches for, and the order of the calls is the order
    // on the card.
    auto add = [this](const char* key, char32_t icon, const QString& title) {
        const ConnectionStatus s = loadingConnectionStatus();
        auto* row = new SettingsStatusRow(icon, title, s.description, s.label, s.tone, this);
        row->setObjectName(QLatin1String(key));
        addChild(row);
        return row;
    };
    // Captures nothing, so each binding can keep a copy of it after the constructor has returned.
    auto show = [](SettingsStatusRow* row, const ConnectionStatus& s) {
        row->setDescription(s.description);
        row->setStatus(s.label, s.tone);
    };
    SettingsStatusRow* server = add("conn-server", glyph::messageCircle, QStringLiteral("KESTO 서버 (사내대화 · 캘린더)"));
    SettingsStatusRow* org = add("conn-org", glyph::network, QStringLiteral("조직도"));
    SettingsStatusRow* intranet = add("conn-intranet", glyph::badgeCheck, QStringLiteral("결재 · 공지 · 기안 (인트라넷)"));
    SettingsStatusRow* mailServer = add("conn-mail-server", glyph::mail, QStringLiteral("메일 서버"));
    SettingsStatusRow* myMail = add("conn-my-mail", glyph::atSign, QStringLiteral("내 메일 계정"));
    SettingsStatusRow* portal = add("conn-portal", glyph::building, QStringLiteral("DUDI (사내 사이트)"));
    auto* note = new SettingsNote(QStringLiteral("연결 설정은 관리자 화면에서 해요. 바꿔야 하면 관리자에게 알려 주세요."), false, this);
    note->setObjectName(QStringLiteral("conn-note"));
    addChild(note);

    // Each row follows its own source, so one failure hides no other row.
    bindView(this, container, realtimeStatusProvider,
             [server, show](const std::optional<RealtimeLinkState>& s) { show(server, serverConnectionStatus(s)); });
    bindView(this, container, orgTreeProvider, [org, show](const AsyncValue<OrgTree>& v) { show(org, orgConnectionStatus(v)); });
    // One source feeds two rows: if the flags cannot be read, both the intranet and the mail
    // server row show the failure.
    bindView(this, container, sampleDataFlagsProvider, [intranet, mailServer, show](const AsyncValue<SampleDataFlags>& v) {
        show(intranet, sampleFlagConnectionStatus(v, ConnectedSystem::intranet));
        show(mailServer, sampleFlagConnectionStatus(v, ConnectedSystem::mail));
    });
    bindView(this, container, mailAccountProvider,
             [myMail, show](const AsyncValue<MailAccount>& v) { show(myMail, mailAccountConnectionStatus(v)); });
    // The value is an optional inside an AsyncValue, so "no address" and "not loaded yet" reach
    // the row as different states.
    bindView(this, container, intranetPortalAddressProvider,
             [portal, show](const AsyncValue<std::optional<QString>>& v) { show(portal, portalConnectionStatus(v)); });
}

// Searches the card's direct children only, so the rows have to stay directly under it. An unknown
// key gives null.
SettingsStatusRow* ConnectionStatusCard::row(const QString& key) const {
    return findChild<SettingsStatusRow*>(key, Qt::FindDirectChildrenOnly);
}

}  // namespace kesto
