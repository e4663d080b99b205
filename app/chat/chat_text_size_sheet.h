#pragma once

// The chat text size choice as the content of a bottom sheet: the title (its key names the sheet)
// and one chip per size; a chip stores its size at once.

#include <QWidget>

#include "core/state_container.h"

namespace kesto {

class FilterChipBar;

class ChatTextSizeSheet : public QWidget {
    Q_OBJECT
public:
    explicit ChatTextSizeSheet(Container& container, QWidget* parent = nullptr);
    FilterChipBar* chips() const { return chips_; }

private:
    FilterChipBar* chips_;
};

}  // namespace kesto
