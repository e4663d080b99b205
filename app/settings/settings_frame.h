#pragma once

// The shared pieces of the settings pages: a titled card, a note line and a status row.

#include <QString>
#include <QWidget>
#include <vector>

#include "ui/marks.h"

class QVBoxLayout;

namespace kesto {

class TextBlock;

// A card of the settings pages: its title at 700, then its children; cards stand 16 apart.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    SettingsCard(const QString& title, std::vector<QWidget*> children = {}, QWidget* parent = nullptr);
    void addChild(QWidget* child);
    TextBlock* titleBlock() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
    TextBlock* title_;
};

// One line of text, in the warning colour when asked, else the note colour.
class SettingsNote : public QWidget {
    Q_OBJECT
public:
    SettingsNote(const QString& text, bool warning = false, QWidget* parent = nullptr);
    void setText(const QString& text);
    void setWarning(bool warning);
    QString text() const;
    bool warning() const { return warning_; }
    TextBlock* textBlock() const { return text_; }

private:
    TextBlock* text_;
    bool warning_;
};

// An icon in a soft accent circle, a title with an optional description, and a status mark.
class SettingsStatusRow : public QWidget {
    Q_OBJECT
public:
    SettingsStatusRow(char32_t icon, const QString& title, const QString& description, const QString& statusLabel,
                      StatusMarkTone tone, QWidget* parent = nullptr);
    void setDescription(const QString& description);
    void setStatus(const QString& label, StatusMarkTone tone);
    QString statusLabel() const;
    StatusMarkTone statusTone() const;
    TextBlock* titleBlock() const { return title_; }
    TextBlock* descriptionBlock() const { return description_; }

private:
    TextBlock* title_;
    TextBlock* description_;
    StatusChip* status_;
};

}  // namespace kesto
