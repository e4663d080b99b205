#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <ostream>

// gtest prints Qt strings as UTF-8 text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QUrl& u, std::ostream* os) { *os << u.toString().toStdString(); }
QT_END_NAMESPACE
