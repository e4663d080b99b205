#pragma once

// A sheet that slides up from the window's bottom over the scrim (phone widths): the content in
// a rounded card with a grip, as high as it asks and at most the window. A tap on the scrim or
// Escape closes it without a value; popWithResult from inside closes it with one.

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace kesto {

struct BottomSheetOptions {
    QString key;           // the sheet card's object name; the layer is key + "-barrier"
    QString barrierLabel;  // spoken for the scrim
};

// `height` gives the content's height for the sheet's width.
QCoro::Task<std::optional<QString>> showBottomSheet(QWidget* context, BottomSheetOptions options,
                                                    std::function<QWidget*()> content,
                                                    std::function<int(const QWidget* content, int width)> height);

// One row of a choice sheet: an icon and its label; a destructive one in the error colour.
struct SheetChoice {
    QString key;  // the row's object name
    char32_t glyph = 0;
    QString label;
    QString value;  // what choosing it gives
    bool destructive = false;
};

// A sheet of rows `rowHeight` high, one per choice, in order (the list's object name `listKey`);
// gives the tapped row's value, none when closed otherwise.
QCoro::Task<std::optional<QString>> showSheetChoices(QWidget* context, BottomSheetOptions options, QString listKey,
                                                     std::vector<SheetChoice> choices, int rowHeight);

}  // namespace kesto
