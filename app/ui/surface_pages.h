#pragma once

// Plain pages the sections use while their own screens are not built: a page in a palette colour,
// a titled stand-in screen, a stand-in list pane, and the page shown while the stored session is
// restored.

#include <QColor>
#include <QString>
#include <QWidget>

#include "ui/palette.h"

namespace kesto {

// A plain page in a palette colour (the surface unless told otherwise).
class SurfacePage : public QWidget {
    Q_OBJECT
public:
    explicit SurfacePage(QColor AppPalette::*fill = &AppPalette::surface, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor AppPalette::*fill_;
};

// A screen not built yet: its key and a title on the page background.
class PlaceholderScreen : public SurfacePage {
    Q_OBJECT
public:
    PlaceholderScreen(const QString& key, const QString& title, QWidget* parent = nullptr);
    QString title() const { return title_; }

private:
    QString title_;
};

// A list pane not built yet: an empty column on the surface (the top bar names the section).
class ListPanePlaceholder : public SurfacePage {
    Q_OBJECT
public:
    explicit ListPanePlaceholder(const QString& key, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The plain page while the stored session is restored.
QWidget* makeRestoringPage();

}  // namespace kesto
