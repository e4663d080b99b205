#pragma once

// "오픈소스 라이선스": the version of this build, then every notice of the licence registry, on a
// page laid over the window; its back button or Escape closes it.

#include <QWidget>

#include "core/state_container.h"

namespace kesto {

class LicencesPage : public QWidget {
    Q_OBJECT
public:
    LicencesPage(Container& container, std::function<void()> onBack, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Opens the page over the context's window (once: a second call while it is open does nothing).
void showLicencesPage(QWidget* context, Container& container);

}  // namespace kesto
