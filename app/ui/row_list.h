#pragma once

// The settings every scrolling list of painted rows shares: no frame, no selection or editing,
// smooth per-pixel scrolling without a horizontal bar, hover tracking for the delegate, a hand
// cursor, and no background of its own (the card behind it shows through).

#include <QListView>
#include <QScrollBar>

namespace kesto {

inline void setUpRowList(QListView* list) {
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->verticalScrollBar()->setSingleStep(24);
    list->setMouseTracking(true);
    list->setAttribute(Qt::WA_Hover);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list->setCursor(Qt::PointingHandCursor);
}

}  // namespace kesto
