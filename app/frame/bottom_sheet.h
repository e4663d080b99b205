#pragma once

// A sheet that slides up from the window's bottom over the scrim (phone widths): the content in
// a rounded card with a grip, as high as it asks and at most the window. A tap on the scrim or
// Escape closes it without a value; popWithResult from inside closes it with one.

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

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

}  // namespace kesto
