#pragma once

// The signed-in user's status control: avatar, name, position and department, status message
// and presence. Empty (no size) while nobody is signed in.

#include <QWidget>

namespace kesto {

class Container;
class PersonAvatar;
class TextBlock;

class MyStatusControl : public QWidget {
    Q_OBJECT
public:
    MyStatusControl(Container& container, bool onGradient, const QString& keyPrefix, QWidget* parent = nullptr);
    bool isEmpty() const { return empty_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    Container& container_;
    bool onGradient_;
    bool empty_ = true;
    QString presence_ = QStringLiteral("offline");
    PersonAvatar* avatar_;
    TextBlock* name_;
    TextBlock* line_;
    TextBlock* status_;
    TextBlock* presenceText_;
};

}  // namespace kesto
