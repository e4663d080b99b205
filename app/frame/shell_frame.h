#pragma once

// What the shell route's page needs of the frame around the routed content, in its desktop and
// its phone form: the content moved in (never rebuilt) and the location shown.

#include <QString>
#include <QWidget>

namespace kesto {

class ShellFrame : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The routed content (the shell's branch stack), moved here from where it was.
    virtual void setContent(QWidget* content) = 0;
    virtual QWidget* content() const = 0;
    // The location shown, as the router reports it.
    virtual void setPath(const QString& path) = 0;
    virtual const QString& path() const = 0;
};

}  // namespace kesto
