// Stands in for the Windows installer in the Windows tests: writes its arguments, one a line,
// to the file KESTO_INSTALLER_LOG names, and exits.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString log = qEnvironmentVariable("KESTO_INSTALLER_LOG");
    if (log.isEmpty()) return 2;
    QFile part(log + QStringLiteral(".part"));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 3;
    for (const QString& a : QCoreApplication::arguments().mid(1)) part.write((a + QLatin1Char('\n')).toUtf8());
    part.close();
    QFile::remove(log);
    return part.rename(log) ? 0 : 4;
}
