#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace kesto {

class CurtainCard;
class TextBlock;

// The brand over the sign-in cards' accent: a logo tile and "KESTO" in a row, the greeting below.
class BrandHeader : public QWidget {
    Q_OBJECT
public:
    explicit BrandHeader(const QString& greeting, QWidget* parent = nullptr);
    QString greeting() const;

private:
    TextBlock* greeting_;
};

// The page frame of the sign-in cards: the brand and the card's content in a curtain card,
// centred on a full page. Index 0 for the sign-in and other-tab cards, 1 for the password screen.
class AuthCard : public QWidget {
    Q_OBJECT
public:
    AuthCard(const QString& key, QWidget* content, int index, const QString& greeting,
             const std::optional<QString>& title = std::nullopt, QWidget* parent = nullptr);
    CurtainCard* card() const { return card_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CurtainCard* card_;
};

// A card rounded by 24 in the surface colour with the card shadow (and a thin outline in the
// dark theme), its content inside the padding.
class FloatingCard : public QWidget {
    Q_OBJECT
public:
    FloatingCard(QWidget* content, int padding, const QString& key, QWidget* parent = nullptr);
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int reach_;
};

}  // namespace kesto
