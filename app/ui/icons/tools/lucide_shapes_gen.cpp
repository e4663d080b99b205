// Build-time tool: turns the line-icon set's SVG sources and code points into one compact table,
// a line per glyph: code point, name, then one field per element ("p <path data>", "c cx cy r",
// "e cx cy rx ry", "r x y w h rx ry", "l x1 y1 x2 y2", "y x1 y1 x2 y2 ..."), tab-separated. An
// upper-case kind marks an element that is filled as well as stroked.
// Elements the table cannot express stop the build, so a new icon-set release is noticed.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <cstdio>
#include <map>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "lucide_shapes_gen: %s\n", qPrintable(message));
    return 1;
}

QString attr(const QXmlStreamAttributes& a, const char* name, const char* fallback = nullptr) {
    const QString key = QString::fromLatin1(name);
    if (a.hasAttribute(key)) return a.value(key).toString().simplified();
    return fallback ? QString::fromLatin1(fallback) : QString();
}

bool readIcon(const QString& file, QStringList& fields, QString& error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        error = file + QStringLiteral(": cannot read");
        return false;
    }
    QXmlStreamReader xml(&f);
    static const QStringList allowed = {QStringLiteral("d"), QStringLiteral("cx"), QStringLiteral("cy"),
                                        QStringLiteral("r"), QStringLiteral("rx"), QStringLiteral("ry"),
                                        QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"),
                                        QStringLiteral("height"), QStringLiteral("x1"), QStringLiteral("y1"),
                                        QStringLiteral("x2"), QStringLiteral("y2"), QStringLiteral("points")};
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QString name = xml.name().toString();
        if (name == u"svg") continue;
        const QXmlStreamAttributes a = xml.attributes();
        bool filled = false;
        for (const QXmlStreamAttribute& at : a) {
            if (at.name() == u"fill" && at.value() == u"currentColor") {
                filled = true;
                continue;
            }
            if (!allowed.contains(at.name().toString())) {
                error = file + QStringLiteral(": unsupported attribute ") + at.name().toString();
                return false;
            }
        }
        if (name == u"path") {
            fields << QStringLiteral("p ") + attr(a, "d");
        } else if (name == u"circle") {
            fields << QStringLiteral("c %1 %2 %3").arg(attr(a, "cx", "0"), attr(a, "cy", "0"), attr(a, "r"));
        } else if (name == u"ellipse") {
            fields << QStringLiteral("e %1 %2 %3 %4").arg(attr(a, "cx", "0"), attr(a, "cy", "0"), attr(a, "rx"), attr(a, "ry"));
        } else if (name == u"rect") {
            // A missing corner radius takes the other one (SVG's "auto").
            QString rx = attr(a, "rx");
            QString ry = attr(a, "ry");
            if (rx.isEmpty()) rx = ry.isEmpty() ? QStringLiteral("0") : ry;
            if (ry.isEmpty()) ry = rx;
            fields << QStringLiteral("r %1 %2 %3 %4 %5 %6")
                          .arg(attr(a, "x", "0"), attr(a, "y", "0"), attr(a, "width"), attr(a, "height"), rx, ry);
        } else if (name == u"line") {
            fields << QStringLiteral("l %1 %2 %3 %4").arg(attr(a, "x1", "0"), attr(a, "y1", "0"), attr(a, "x2", "0"), attr(a, "y2", "0"));
        } else if (name == u"polyline") {
            fields << QStringLiteral("y ") + attr(a, "points").replace(u',', u' ').simplified();
        } else {
            error = file + QStringLiteral(": unsupported element ") + name;
            return false;
        }
        if (filled) fields.last()[0] = fields.last()[0].toUpper();
    }
    if (xml.hasError()) {
        error = file + QStringLiteral(": ") + xml.errorString();
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) return fail(QStringLiteral("usage: lucide_shapes_gen <codepoints.json> <icons dir> <out>"));
    QFile cpFile(QString::fromLocal8Bit(argv[1]));
    if (!cpFile.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read the code points"));
    const QJsonObject codePoints = QJsonDocument::fromJson(cpFile.readAll()).object();
    if (codePoints.isEmpty()) return fail(QStringLiteral("no code points"));
    const QDir icons(QString::fromLocal8Bit(argv[2]));

    // One line per code point; names that share one (aliases) keep the first with a source.
    std::map<int, QString> lines;
    for (auto it = codePoints.begin(); it != codePoints.end(); ++it) {
        const int cp = it.value().toInt();
        if (cp <= 0 || lines.count(cp)) continue;
        const QString file = icons.filePath(it.key() + QStringLiteral(".svg"));
        if (!QFile::exists(file)) continue;  // glyphs drawn only in the font
        QStringList fields = {QString::number(cp), it.key()};
        QString error;
        if (!readIcon(file, fields, error)) return fail(error);
        lines[cp] = fields.join(u'\t');
    }
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(QStringLiteral("cannot write the table"));
    for (const auto& [cp, line] : lines) out.write(line.toUtf8() + '\n');
    return 0;
}
