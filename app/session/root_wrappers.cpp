#include "core/bind.h"
#include "session/root_wrappers.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/router.h"
#include "ui/auth_card.h"
#include "ui/panes.h"
#include "ui/theme.h"

namespace kesto {

PassThroughWrapper::PassThroughWrapper(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
}

const Provider<WebTabState> webTabStateProvider{"webTabStateProvider", [](Ref&) { return WebTabState::free; }};

namespace {
// The sign-in card frame telling the user this tab is not the one in use.
QWidget* makeOtherTabCard() {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    auto* heading = new QLabel(QStringLiteral("다른 탭에서 열려 있습니다"), content);
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    QFont f = scaledFont(heading->font(), 1.3);
    f.setBold(true);
    heading->setFont(f);
    auto* hint = new QLabel(QStringLiteral("이 탭은 닫아 주세요"), content);
    hint->setTextFormat(Qt::PlainText);
    hint->setAlignment(Qt::AlignCenter);
    hint->setForegroundRole(QPalette::PlaceholderText);
    col->addWidget(heading);
    col->addWidget(hint);
    return new AuthCard(QStringLiteral("other-tab-card"), content, 0, QStringLiteral("사내 메신저에 오신 것을 환영해요"));
}
}  // namespace

TabGate::TabGate(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    blank_ = new QWidget(this);
    blank_->setObjectName(QStringLiteral("tab-gate-blank"));
    stack_->addWidget(blank_);
    if (child) stack_->addWidget(child);
    showTabState(WebTabState::free);
}

void TabGate::bind(Container& container) {
    bindView(this, container, webTabStateProvider, [this](const WebTabState& next) { showTabState(next); });
}

void TabGate::showTabState(WebTabState state) {
    switch (state) {
    case WebTabState::checking:
        stack_->setCurrentWidget(blank_);
        break;
    case WebTabState::free:
        if (child_) stack_->setCurrentWidget(child_);
        break;
    case WebTabState::taken:
        if (!otherTab_) {
            otherTab_ = makeOtherTabCard();
            stack_->addWidget(otherTab_);
        }
        stack_->setCurrentWidget(otherTab_);
        break;
    }
}

SystemBarsAnnotation::SystemBarsAnnotation(QWidget* child, QWidget* parent) : PassThroughWrapper(child, parent) {
    bindTheme(this, [this] { refresh(); });
}

void SystemBarsAnnotation::setSignedIn(bool signedIn) {
    signedIn_ = signedIn;
    refresh();
}

void SystemBarsAnnotation::refresh() {
    // The alternate colour only for a signed-in user on a window that is not phone-narrow.
    alternate_ = signedIn_ && !isPhoneWidth(this);
    style_ = systemBarsStyle(AppPalette::of(this), themeOf(this).isDark(), alternate_);
}

void SystemBarsAnnotation::resizeEvent(QResizeEvent* event) {
    PassThroughWrapper::resizeEvent(event);
    refresh();
}

BackAwareWrapper::BackAwareWrapper(Router* backDispatcher, QWidget* child, QWidget* parent)
    : PassThroughWrapper(child, parent), back_(backDispatcher) {}

}  // namespace kesto
