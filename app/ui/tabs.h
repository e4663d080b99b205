#pragma once

#include <QAbstractButton>
#include <QMetaEnum>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/palette.h"

class QHBoxLayout;

namespace kesto {

class AnimatedLineIcon;

// A bottom-bar tab: the icon in a 64 by 32 box, a red badge over it ("99+" from 100) and the
// label below at 12 × the bar's label scale. Spoken as one button carrying the full count.
class BadgedTabItem : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        QString key;
        char32_t icon = 0;
        char32_t selectedIcon = 0;
        bool selectedBold = false;  // the selected icon in the medium weight
        QString label;
        bool selected = false;
        qint64 count = 0;
        QString countWord;  // spoken before the count, e.g. "안 읽음"
        std::function<void()> onTap;
        QVariant replayKey;
        double labelScale = 1;
        QColor AppPalette::*color = &AppPalette::textSecondary;
        QColor AppPalette::*selectedColor = &AppPalette::accent;
    };
    explicit BadgedTabItem(Options options, QWidget* parent = nullptr);

    void setSelected(bool selected);
    void setCount(qint64 count);
    void setLabelScale(double scale);
    void setReplayKey(const QVariant& key);
    bool isSelected() const { return o_.selected; }
    // The badge's text, empty while no badge shows.
    QString badgeText() const;
    QString spokenLabel() const;
    QRectF badgeRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    Options o_;
    AnimatedLineIcon* icon_;
};

// One tab of an underlined tab row: 40 high, the label at 14 px and the count after it, a 2 px
// line in the focus colour under the selected one.
class UnderlineTab : public QAbstractButton {
    Q_OBJECT
public:
    UnderlineTab(const QString& key, const QString& label, std::optional<QString> count, bool selected,
                 std::function<void()> onTap, QWidget* parent = nullptr);
    void setSelected(bool selected);
    void setCount(std::optional<QString> count);
    bool isSelected() const { return selected_; }
    QString spokenLabel() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    std::optional<QString> count_;
    bool selected_;
};

// The key text of a tab value: an enumeration's member name, else the text itself.
template <class T>
QString underlineTabValueText(const T& value) {
    if constexpr (std::is_enum_v<T>) {
        return QString::fromLatin1(QMetaEnum::fromType<T>().valueToKey(int(value)));
    } else {
        return QString(value);
    }
}

// A row of underlined tabs ("utab-" + the value's text) over a 1 px border line.
class UnderlineTabs : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString value;  // the value's text
        QString label;
    };
    UnderlineTabs(std::vector<Item> items, QString selected, std::function<void(const QString&)> onSelect,
                  QWidget* parent = nullptr);

    // Typed values: keys and callbacks in terms of T (enumerations by member name).
    template <class T>
    static UnderlineTabs* make(const std::vector<std::pair<T, QString>>& items, const T& selected,
                               std::function<void(const T&)> onSelect, QWidget* parent = nullptr) {
        std::vector<Item> texts;
        auto values = std::make_shared<std::vector<T>>();
        for (const auto& [v, label] : items) {
            texts.push_back({underlineTabValueText(v), label});
            values->push_back(v);
        }
        auto names = texts;
        return new UnderlineTabs(
            texts, underlineTabValueText(selected),
            [values, names, onSelect](const QString& text) {
                for (size_t i = 0; i < names.size(); ++i)
                    if (names[i].value == text && onSelect) onSelect((*values)[i]);
            },
            parent);
    }

    void setSelected(const QString& value);
    // Missing values show no count.
    void setCounts(const std::map<QString, QString>& counts);
    UnderlineTab* tab(const QString& value) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Item> items_;
    std::vector<UnderlineTab*> tabs_;
};

}  // namespace kesto
