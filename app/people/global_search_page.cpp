#include "people/global_search_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/buttons.h"
#include "ui/palette.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr char32_t kArrowLeft = 0xE048;
constexpr char32_t kSearch = 0xE151;
}  // namespace

GlobalSearchPage::GlobalSearchPage(Container&, std::function<void()> onClose, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("search-page"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(4, 8, 16, 8);
    head->setSpacing(4);
    auto* back = new AppIconButton(kArrowLeft, QStringLiteral("뒤로"), 44, 22, &AppPalette::textPrimary, this);
    back->setObjectName(QStringLiteral("search-page-back"));
    connect(back, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
    head->addWidget(back);
    head->addWidget(new TextBlock(QStringLiteral("통합 검색"), themeOf(this).font(KitText::sheetTitle), &AppPalette::textPrimary, this), 1);
    col->addLayout(head);
    col->addWidget(new EmptyState(kSearch, QStringLiteral("통합 검색"), QStringLiteral("사람과 대화방 찾기를 준비하고 있어요"), nullptr, this), 1);
    bindTheme(this, [this] { update(); });
}

void GlobalSearchPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppPalette::of(this).background);
}

}  // namespace kesto
