/*
 * Shows the automatic update switch in the settings, with a status row below it while an update
 * downloads or waits to be installed. The switch writes to the provider, and the bindings answer
 * by calling refresh, which reads the providers again and redraws from them. The row's button
 * starts the installation as a detached task that belongs to no widget, so it can go on after the
 * settings page closes and reports a refusal if its host is still there.
 */
#include "update/update_settings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "core/async.h"
#include "core/bind.h"
#include "ui/buttons.h"
#include "ui/rows.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/toast.h"
#include "update/auto_update.h"
#include "ui/tabular_line.h"
#include "update/update_check.h"
#include "update/update_prompt.h"

namespace kesto {

namespace {

const QString kWindows = QStringLiteral("windows");
const QString kInstallContext = QStringLiteral("새 버전을 설치하지 못했습니다");

// The prepared update installed with a relaunch; its refusal as a 4-second snack in the host.
QCoro::Task<void> installAndTell(QPointer<QWidget> host, Container* container) {
    // The task outlives any widget, so the container's lifetime is its guard, and the shared
    // pointer below holds the controller through the await.
    LifeGuard life = container->lifetime();
    std::shared_ptr<AutoUpdateController> controller =
        container->read(autoUpdateControllerProvider.notifier()).shared_from_this();
    const InstallAttemptResult result = co_await controller->installPrepared(InstallerRelaunchMode::normal);
    // Asked before anything is shown, because the app may be shutting down by the time the attempt
    // returns.
    if (!life.alive()) co_return;
    // No message means there is nothing to report. The host turns null by itself if its widget was
    // destroyed during the await.
    if (const std::optional<QString> message = installResultMessage(result); message && host)
        showSnackMessage(host, *message, std::nullopt);
}

}  // namespace

void restartWithUpdate(QPointer<QWidget> snackHost, Container& container) {
    // Without a toast scope around the widget there is no place for a snack, so the host is
    // dropped and the installation runs without a message.
    QPointer<QWidget> host = ToastPlacementScope::of(snackHost) ? snackHost : nullptr;
    runDetached(installAndTell(host, &container), kInstallContext);
}

void installNowFromSettings(QWidget* context, Container& container, bool isWindows) {
    // The phone's package installer is not part of this build.
    if (!isWindows) return;
    restartWithUpdate(context, container);
}

UpdateSettingsSection::UpdateSettingsSection(Container& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("auto-update-section"));
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* title = new TextBlock(QStringLiteral("자동 업데이트"), theme.font(TextRole::titleSmall), &AppPalette::textPrimary, this);
    subtitle_ = new TextBlock(QString(), theme.font(TextRole::bodySmall), &AppPalette::textSecondary, this);
    // The switch callback captures the container and not the section, since the provider is all it
    // needs.
    Container* c = &container;
    switch_ = new SwitchRow(
        QStringLiteral("auto-update-switch"), container.read(autoUpdateProvider),
        [c](bool on) { c->read(autoUpdateProvider.notifier()).set(on); }, title, subtitle_, this);
    switch_->setAccessibleName(QStringLiteral("자동 업데이트"));
    col->addWidget(switch_);
    // One refresh serves all three sources, so the text, the switch and the status row cannot
    // drift apart.
    bindViewAll(this, [this] { refresh(); }, on(container, updatePlatformProvider), on(container, autoUpdateProvider),
                on(container, autoUpdateControllerProvider));
}

void UpdateSettingsSection::refresh() {
    const std::optional<QString> platform = container_.read(updatePlatformProvider);
    // Without an update platform the section is empty and takes no space.
    setVisible(platform.has_value());
    // The status row is left as it was: it is hidden along with the section, and the next refresh
    // with a platform checks its shape again.
    if (!platform) return;
    const bool windows = *platform == kWindows;
    const bool on = container_.read(autoUpdateProvider);
    // Keeps the switch right when the setting was changed somewhere else.
    switch_->setValue(on);
    subtitle_->setText(!on ? QStringLiteral("켤 때 새 버전이 있으면 알려 줘요.")
                           : windows ? QStringLiteral("새 버전을 미리 받아 두었다가 앱을 끌 때나 자리를 비운 사이에 설치해요.")
                                     : QStringLiteral("새 버전을 미리 받아 두고, 설치할지 한 번 물어봐요."));

    const UpdateState& s = container_.read(autoUpdateControllerProvider);
    const QString version = s.version.value_or(QString());
    // The key of the status row, for example "ready/2.1.0/w". It stays empty when the switch is
    // off or nothing is pending, which removes the row. Progress is not part of it, so a moving
    // percentage does not rebuild anything.
    QString shape;
    if (on && s.status == UpdaterStatus::downloading) shape = QStringLiteral("downloading/") + version;
    else if (on && s.status == UpdaterStatus::ready) shape = QStringLiteral("ready/") + version + (windows ? QStringLiteral("/w") : QString());
    if (shape != statusShape_) {
        statusShape_ = shape;
        // The install button is a child of the row and dies with it, so both pointers are reset.
        // Deleting null is harmless on the first run.
        delete status_;
        status_ = nullptr;
        install_ = nullptr;
        if (!shape.isEmpty()) {
            const AppTheme& theme = themeOf(this);
            auto* row = new QWidget(this);
            row->setObjectName(QStringLiteral("auto-update-status"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 6, 0, 6);
            line->setSpacing(12);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            const bool ready = s.status == UpdaterStatus::ready;
            auto* title = new TextBlock(QStringLiteral("새 버전 ") + version + (ready ? QStringLiteral(" 준비됨") : QStringLiteral(" 받는 중")),
                                        theme.font(TextRole::titleSmall), &AppPalette::textPrimary, row);
            title->setObjectName(QStringLiteral("auto-update-status-title"));
            texts->addWidget(title);
            if (ready) {
                texts->addWidget(new TextBlock(windows ? QStringLiteral("다시 시작하면 바로 설치돼요.") : QStringLiteral("설치를 누르면 설치 화면이 열려요."),
                                               theme.font(TextRole::bodySmall), &AppPalette::textSecondary, row));
            }
            line->addLayout(texts, 1);
            if (ready) {
                install_ = new AppButton(ButtonKind::outlined, windows ? QStringLiteral("지금 다시 시작") : QStringLiteral("설치"), row);
                install_->setObjectName(QStringLiteral("auto-update-install"));
                Container* c = &container_;
                // Capturing windows by value is enough: it is part of the ready key, so a change
                // of platform builds a new button.
                connect(install_, &QAbstractButton::clicked, this, [this, c, windows] {
                    installNowFromSettings(this, *c, windows);
                });
                line->addWidget(install_, 0, Qt::AlignVCenter);
            } else {
                // Starts empty and is filled by the block at the end, which finds it by this
                // object name.
                auto* percent = new TabularLine(QString(), theme.font(TextRole::titleSmall), &AppPalette::textSecondary, Qt::AlignLeft, row);
                percent->setObjectName(QStringLiteral("auto-update-progress"));
                line->addWidget(percent, 0, Qt::AlignVCenter);
            }
            layout()->addWidget(row);
            status_ = row;
        }
    }
    // The row can be missing while a download runs, namely when the switch is off. With no known
    // progress the line is hidden; 0.425 shows as 42%.
    if (status_ && s.status == UpdaterStatus::downloading) {
        if (auto* percent = status_->findChild<TabularLine*>(QStringLiteral("auto-update-progress"))) {
            percent->setVisible(s.progress.has_value());
            percent->setText(s.progress ? downloadPercentText(*s.progress) : QString());
        }
    }
}

}  // namespace kesto
