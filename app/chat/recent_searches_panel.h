#pragma once

// The recent queries the global search shows while its field is empty: a header with "전체 삭제",
// one row per stored query (newest first) with its remove button, or "최근 검색어가 없어요".

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace kesto {

class AppButton;
class Container;
class HeightMotion;

// One stored query: a history icon, the text on at most two lines and the remove button.
class RecentSearchRow : public QAbstractButton {
    Q_OBJECT
public:
    RecentSearchRow(const QString& query, int position, std::function<void()> onRemove, QWidget* parent = nullptr);
    QAbstractButton* removeButton() const { return remove_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF textRect(double width) const;
    QAbstractButton* remove_;
    bool hovered_ = false;
};

class RecentSearchesPanel : public QWidget {
    Q_OBJECT
public:
    // onApply receives a tapped query (the global search puts it into its field).
    RecentSearchesPanel(Container& container, std::function<void(const QString&)> onApply, QWidget* parent = nullptr);
    const QStringList& shown() const { return shown_; }
    static constexpr int kResizeMs = 200;
    // The height its content needs at the width; the panel grows or shrinks to it.
    int naturalHeight(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showQueries(const QStringList& queries);

    Container& container_;
    std::function<void(const QString&)> onApply_;
    AppButton* clear_;
    QLabel* empty_;
    QWidget* header_;
    QVBoxLayout* rows_;
    HeightMotion* resize_;
    QStringList shown_;
    bool drawn_ = false;
};

}  // namespace kesto
