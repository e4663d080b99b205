#pragma once

// The attachment card of a file message: its icon tile, name and size, a thumbnail for
// pictures, or the expiry notice; with get, open, reveal and cancel, the warnings for files that
// may run code, and the confirmation before opening a file whose origin mark is missing.

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

#include "files/file_card_icon_button.h"
#include "core/chat_records.h"
#include "core/async.h"
#include "core/state_container.h"
#include "ui/palette.h"

class QHBoxLayout;

namespace kesto {

class AppButton;
class MorphButton;
class ProgressRing;
class TextBlock;

// The 22 types opened without a warning (by the extension, in lower case).
bool isSafeFileType(const QString& name);

namespace fileglyph {
inline constexpr char32_t picture = 0xE0F6;
inline constexpr char32_t document = 0xE0CC;
inline constexpr char32_t presentation = 0xE4AE;
inline constexpr char32_t spreadsheet = 0xE326;
inline constexpr char32_t archive = 0xE041;
inline constexpr char32_t file = 0xE0C0;
inline constexpr char32_t expired = 0xE0CD;
inline constexpr char32_t noPicture = 0xE1C0;
}  // namespace fileglyph

struct TileColors {
    QColor AppPalette::*fill;
    QColor AppPalette::*ink;
};
char32_t fileIconFor(const QString& name, const QString& kind);
TileColors fileTileColorsFor(const QString& name, const QString& kind);

// The message for a failed download: the ApiError's, a file-system failure's, or the general one.
QString downloadErrorMessage(std::exception_ptr error);

// Opens a saved file: an unsafe type only shows the notice; an unmarked one asks first.
QCoro::Task<void> openDownloadedFile(QWidget* context, Container& container, QString path);
QCoro::Task<void> showUnsafeFileNotice(QWidget* context, Container& container, QString path);
QCoro::Task<bool> confirmUnsafeDownload(QWidget* context);

// A rounded tile with a file glyph.
class FileTypeTile : public QWidget {
    Q_OBJECT
public:
    FileTypeTile(char32_t glyph, TileColors colors, int side, double radius, double iconSize, QWidget* parent = nullptr);
    void setDimmed(bool dimmed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t glyph_;
    TileColors colors_;
    double radius_, iconSize_;
    bool dimmed_ = false;
};

// A thumbnail: a ring while it loads, a placeholder without one, else the picture fitted in
// 320 by 320 with rounded corners; a click runs the action.
class ThumbnailView : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailView(std::function<void()> onClick, QWidget* parent = nullptr);
    void setLoading();
    void setPicture(const QImage& image);  // a null image: the placeholder
    bool isLoading() const { return loading_; }
    bool hasPicture() const { return !image_.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onClick_;
    bool loading_ = true;
    QImage image_;
    ProgressRing* ring_;
};

class FileAttachmentCard : public QWidget {
    Q_OBJECT
public:
    FileAttachmentCard(Container& container, ChatFile file, QString kind, bool interactive = true, QWidget* parent = nullptr);

    const ChatFile& file() const { return file_; }
    QString key() const;
    bool isExpired() const;
    bool showsThumbnail() const;

    void download();
    void open();
    void reveal();
    void openViewer();
    void cancel();
    QCoro::Task<std::optional<QString>> downloadToFolder();

    MorphButton* downloadButton() const { return button_; }
    FileCardIconButton* openButton() const { return openButton_; }
    FileCardIconButton* revealButton() const { return revealButton_; }
    ThumbnailView* thumbnail() const { return thumb_; }

private:
    void buildExpired();
    void buildThumbnail();
    void buildRow();
    void follow();
    std::optional<QString> savedFile();

    Container& container_;
    ChatFile file_;
    QString kind_;
    bool interactive_;
    MorphButton* button_ = nullptr;
    FileCardIconButton* openButton_ = nullptr;
    FileCardIconButton* revealButton_ = nullptr;
    ThumbnailView* thumb_ = nullptr;
    TaskScope scope_;
};

}  // namespace kesto
