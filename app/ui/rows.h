#pragma once

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/input_timers.h"
#include "ui/palette.h"

class QLineEdit;
class QHBoxLayout;

namespace kesto {

class AnimatedLineIcon;
class MotionController;
class TextBlock;
class ToggleSwitch;

// The list search field: 40 high, filled (`surface` while focused, `background` otherwise), a
// magnifier in front, the hint at 13 px. A maximum length counts user-perceived characters;
// input beyond it is dropped without a word.
class SearchField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString key;
        QString hint;
        std::function<void(const QString&)> onChange;
        std::function<void(const QString&)> onSubmit;
        std::optional<int> maxLength;
        QWidget* trailing = nullptr;
        bool autofocus = false;
    };
    explicit SearchField(Options options, QWidget* parent = nullptr);

    QLineEdit* editor() const { return edit_; }
    QString text() const;
    void setText(const QString& text);
    QWidget* trailing() const { return o_.trailing; }
    QSize sizeHint() const override { return {240, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void edited(const QString& text);
    Options o_;
    QLineEdit* edit_;
    QString accepted_;
    bool autofocusDone_ = false;
};

// The top bar's "통합 검색" launcher: 40 high, magnifier and text on `surface` in a `border` pill.
class SearchLauncher : public QAbstractButton {
    Q_OBJECT
public:
    SearchLauncher(const QString& key, std::function<void()> onTap, const QString& tooltip, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A 40 by 40 toggle with an 18 px icon: selected in the focus colour on the selection tint,
// otherwise outlined in `border`. The tooltip names it and is its spoken label.
class ToggleIconButton : public QAbstractButton {
    Q_OBJECT
public:
    ToggleIconButton(const QString& key, char32_t icon, const QString& tooltip, std::function<void()> onPress,
                     bool selected = false, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
    AnimatedLineIcon* glyph_;
};

// A settings row: title, optional subtitle and a switch at the end. Without a change handler the
// whole row, switch included, is disabled; a tap anywhere flips the value.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString& key, bool value, std::function<void(bool)> onChange, QWidget* title,
              QWidget* subtitle = nullptr, QWidget* parent = nullptr);
    void setValue(bool value);
    bool value() const { return value_; }
    ToggleSwitch* toggle() const { return switch_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool value_;
    std::function<void(bool)> onChange_;
    ToggleSwitch* switch_;
};

// A list row that shows selection: rounded (10) and inset 8 px as a card, or full width with a
// divider line in phone mode. Tap, long press and the secondary click (with its window position).
class SelectableRow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QWidget* child = nullptr;
        bool selected = false;
        std::function<void()> onTap;
        std::function<void()> onLongPress;
        std::function<void(QPointF windowPos)> onSecondaryClick;
        QMargins insets{10, 10, 10, 10};
        bool phone = false;
        int dividerIndent = 16;
        QString key;
    };
    explicit SelectableRow(Options options, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return o_.selected; }
    bool isPhone() const { return o_.phone; }
    // The fill now (animated over 200 ms) and whether the hover highlight shows.
    QColor currentFill() const;
    bool hoverHighlight() const;
    // The rounded surface inside the row's outer insets.
    QRectF surfaceRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyKey();
    Options o_;
    QColor from_, to_;
    MotionController* fill_;
    LongPress* longPress_;
    bool hovered_ = false;
    QWidget* divider_ = nullptr;
};

// The settings section list's and the more pane's row: icon, label and (phone) a chevron.
class MenuRow : public SelectableRow {
    Q_OBJECT
public:
    MenuRow(const QString& key, char32_t icon, const QString& label, bool selected, bool phone,
            std::function<void()> onTap, const QString& iconKey = {}, QWidget* parent = nullptr);
    void setMenuSelected(bool selected);

private:
    AnimatedLineIcon* icon_;
    TextBlock* label_;
};

// The chat list's sort button face: a circle (36 on phones, 32 otherwise) with the sort glyph,
// in the focus colour and an accent outline while a sort other than the default is chosen.
class SortGlyph : public QWidget {
    Q_OBJECT
public:
    explicit SortGlyph(bool active = false, QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return active_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool active_;
};

// Puts the text on the clipboard, then confirms with "복사했습니다" in the context's snack host
// (looked up before copying); without a host the copy is silent.
QCoro::Task<void> copyWithConfirmation(QWidget* context, QString text);

// The contact values of a profile card.
enum class ContactFieldKind { employeeNo, department, extension, mobile, email };
QString contactFieldLabel(ContactFieldKind kind);
char32_t contactFieldIcon(ContactFieldKind kind);
QString contactFieldMemberName(ContactFieldKind kind);

// A profile value that copies itself on a tap ("profile-field-" + the kind). The copy icon shows
// while hovered or focused and keeps its space otherwise, so the value never shifts.
class CopyableValueRow : public QAbstractButton {
    Q_OBJECT
public:
    CopyableValueRow(ContactFieldKind kind, const QString& value, bool compact = false, QWidget* parent = nullptr);
    QString value() const { return value_; }
    bool copyIconShown() const;
    QWidget* copyIcon() const;
    QString spokenLabel() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    ContactFieldKind kind_;
    QString value_;
    bool compact_;
    bool hovered_ = false;
    bool focused_ = false;
    AnimatedLineIcon* copy_;
};

}  // namespace kesto
