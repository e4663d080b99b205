#pragma once

// The views of intranet documents: the attachment list under a document, the error view of
// intranet-backed screens and the document's body with its inline pictures.

#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "core/async.h"
#include "core/state_container.h"
#include "link/intranet_files.h"

namespace kesto {

class HtmlBodyView;
class ProgressRing;

// What a failed attachment download tells the user; none for failures that pass on.
struct IntranetDownloadFailure {
    QString text;
    bool offersReload = false;  // with "다시 불러오기"
    bool operator==(const IntranetDownloadFailure&) const = default;
};
std::optional<IntranetDownloadFailure> intranetDownloadFailure(const std::exception_ptr& error);
// The error view's text for any failure of an intranet screen.
QString intranetErrorText(const std::exception_ptr& error);

// "첨부 " + N above one row per attachment ("intranet-file-" + id): the file tile, the name with
// its size and "받기", or a progress ring while that attachment downloads. One download per id at
// a time; without attachments the list takes no space.
class IntranetAttachmentList : public QWidget {
    Q_OBJECT
public:
    IntranetAttachmentList(Container& container, std::vector<IntranetAttachment> attachments,
                           std::function<void()> reload, QWidget* parent = nullptr);
    void setAttachments(std::vector<IntranetAttachment> attachments);
    const std::vector<IntranetAttachment>& attachments() const { return attachments_; }
    void download(const IntranetAttachment& attachment);
    bool isBusy(const QString& id) const { return busy_.count(id) > 0; }
    // The row of an attachment, by its key, in this widget's coordinates.
    std::optional<QRect> rowRect(const QString& key) const;
    static QString rowKey(const QString& id) { return QStringLiteral("intranet-file-") + id; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QCoro::Task<void> runDownload(IntranetAttachment attachment);
    int rowAt(const QPoint& pos) const;
    QRect rowRectAt(int index) const;
    void placeRings();
    void changed();

    Container& container_;
    std::vector<IntranetAttachment> attachments_;
    std::function<void()> reload_;
    std::set<QString> busy_;
    std::vector<ProgressRing*> rings_;
    int hovered_ = -1;
    int pressed_ = -1;
    int current_ = 0;  // the row keys act on
    TaskScope scope_;
};

// Centred: a muted icon, the error's text and "다시 시도" ("intranet-error").
class IntranetErrorView : public QWidget {
    Q_OBJECT
public:
    IntranetErrorView(const std::exception_ptr& error, std::function<void()> retry, QWidget* parent = nullptr);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// An intranet document's HTML body: its own pictures through the session's file service (the
// network error while nobody is signed in), remote ones through the remote picture loader. Follows
// both holders.
class IntranetDocumentBody : public QWidget {
    Q_OBJECT
public:
    IntranetDocumentBody(Container& container, QString html, QWidget* parent = nullptr);
    void setHtml(QString html);
    HtmlBodyView* body() const { return body_; }

private:
    void rebuild();
    Container& container_;
    QString html_;
    HtmlBodyView* body_ = nullptr;
};

}  // namespace kesto
