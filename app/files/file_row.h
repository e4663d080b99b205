#pragma once

// The download button of file rows (room files, mail attachments, intranet files) and the main
// action it runs: open what was saved, else download.

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>

#include "core/async.h"
#include "core/state_container.h"
#include "files/downloads.h"
#include "ui/morph_button.h"

namespace kesto {

struct FileRowItem {
    QString key;  // downloadKeyOf the file id, or a key of the caller's own
    std::int64_t size = 0;
    DownloadsNotifier::Action download;
    std::function<QCoro::Task<void>()> link;       // the web build's link instead of a download
    std::function<void(const QString&)> onSaved;   // after a download through the button
    std::function<void(std::exception_ptr)> onError;  // the row's own error handler
};

// The row's error: its own handler, else a snack message of the view.
void showFileRowError(QWidget* view, const FileRowItem& item, std::exception_ptr error);
// Busy: nothing; saved (and still there): opened; else downloaded.
QCoro::Task<void> runFileRowAction(QWidget* view, Container& container, FileRowItem item);

class FileRowDownloadButton : public MorphButton {
    Q_OBJECT
public:
    FileRowDownloadButton(Container& container, FileRowItem item, const QString& key, int height, QWidget* parent = nullptr);

private:
    Container& container_;
    FileRowItem item_;
    bool linkBusy_ = false;
    TaskScope scope_;
};

}  // namespace kesto
