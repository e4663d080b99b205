#pragma once

// The product's logo tile: a rounded square in the brand colour holding a speech bubble in the
// on-accent colour (the rail's head and the phone top bar).

#include <QWidget>

namespace kesto {

class LogoTile : public QWidget {
    Q_OBJECT
public:
    LogoTile(const QString& key, int side, double radius, double glyphSize, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    double glyphSize_;
};

}  // namespace kesto
