/*
 * Checks how a name sent by a server becomes a file in a local folder. The first tests pin the
 * steps one by one: replacing or dropping characters, cutting to a byte length with room for a
 * counter, reading the extension and accepting an id. The later ones run createUniqueFile in a
 * temporary folder, where those rules meet name clashes, a symbolic link and a folder that does
 * not exist. Expected strings are written out in full, so a change to the replacement character or
 * the fallback name shows up here.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "link/file_names.h"
#include "support/qt_printers.h"

using namespace kesto;

namespace {

// A UTF-16 literal with its NUL characters kept.
template <std::size_t N>
QString u16(const char16_t (&s)[N]) {
    // N counts the literal's closing NUL, so N - 1 is the real length; passing it keeps fromUtf16
    // from stopping at an embedded NUL.
    return QString::fromUtf16(s, qsizetype(N - 1));
}

struct NameCase {
    QString given;
    QString saved;
};

TEST(SanitizeFileName, MakesServerNamesSafe) {
    // Separators, reserved and control characters each become "_", while zero-width and direction
    // marks are dropped without a trace. Blanks at both ends and dots at the end are trimmed, but
    // a leading dot stays; a name with nothing left becomes "파일". A Windows device name gets a
    // leading "_" when the part before the first dot matches in either letter case, which is why
    // "console.txt" and "conin" pass unchanged.
    const NameCase cases[] = {
        {QStringLiteral("a<b>.txt"), QStringLiteral("a_b_.txt")},
        {QStringLiteral("   report ."), QStringLiteral("report")},
        {QStringLiteral("..."), QStringLiteral("파일")},
        {QStringLiteral(""), QStringLiteral("파일")},
        {QStringLiteral("nul.tar.gz"), QStringLiteral("_nul.tar.gz")},
        {QStringLiteral("COM¹"), QStringLiteral("_COM¹")},
        {QStringLiteral("con.txt"), QStringLiteral("_con.txt")},
        {QStringLiteral("LPT1"), QStringLiteral("_LPT1")},
        {QStringLiteral("console.txt"), QStringLiteral("console.txt")},
        {QStringLiteral("CONIN$"), QStringLiteral("_CONIN$")},
        {QStringLiteral("conout$.log"), QStringLiteral("_conout$.log")},
        {QStringLiteral("CONOUT$ .txt"), QStringLiteral("_CONOUT$ .txt")},
        {QStringLiteral("conin$x"), QStringLiteral("conin$x")},
        {QStringLiteral("conin"), QStringLiteral("conin")},
        {QStringLiteral("../../x"), QStringLiteral(".._.._x")},
        {QStringLiteral("a/b"), QStringLiteral("a_b")},
        {QStringLiteral(".."), QStringLiteral("파일")},
        {QStringLiteral("a\\b:c*d?e\"f|g"), QStringLiteral("a_b_c_d_e_f_g")},
        {u16(u"a\u0000b"), QStringLiteral("a_b")},
        {u16(u"tab\there\u007F\u0085"), QStringLiteral("tab_here__")},
        {u16(u"in\u200Bvis\u202Eible\uFEFF.txt"), QStringLiteral("invisible.txt")},
        {u16(u"line\u2028break"), QStringLiteral("line_break")},
        {u16(u"\u3000 보고서.pdf \u00A0"), QStringLiteral("보고서.pdf")},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
        {u16(u"emoji \U0001F600.png"), u16(u"emoji \U0001F600.png")},
    };
    for (const NameCase& c : cases) EXPECT_EQ(sanitizeFileName(c.given), c.saved) << c.given.toStdString();

    // Lone surrogates each become "_".
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00));
    EXPECT_EQ(sanitizeFileName(QString(high) + QStringLiteral("a")), QStringLiteral("_a"));
    EXPECT_EQ(sanitizeFileName(QStringLiteral("a") + QString(low)), QStringLiteral("a_"));
    // Both halves are present here but in reverse order, so they form no pair and count as two
    // lone ones.
    EXPECT_EQ(sanitizeFileName(QString(low) + QString(high)), QStringLiteral("__"));
}

TEST(FitFileName, KeepsNamesWithin255Bytes) {
    EXPECT_EQ(fitFileName(QStringLiteral("보고서.pdf"), 0), QStringLiteral("보고서.pdf"));
    EXPECT_EQ(fitFileName(QStringLiteral("보고서.pdf"), 2), QStringLiteral("보고서 (2).pdf"));
    // The leading dot starts no extension, so the counter goes to the end and not in front of
    // ".bashrc".
    EXPECT_EQ(fitFileName(QStringLiteral(".bashrc"), 1), QStringLiteral(".bashrc (1)"));

    const QString korean = QString(300, QChar(u'가')) + QStringLiteral(".pdf");  // 904 bytes
    const QString plain = fitFileName(korean, 0);
    EXPECT_TRUE(plain.endsWith(QStringLiteral(".pdf")));
    EXPECT_LE(plain.toUtf8().size(), 254);
    // ".pdf" leaves 250 bytes for the stem, and 83 characters of 3 bytes fill 249 of them, giving
    // 253 in all. The lower bound shows that less than one more character would have fitted.
    EXPECT_GT(plain.toUtf8().size(), 254 - 3);
    const QString counted = fitFileName(korean, 1);
    EXPECT_TRUE(counted.endsWith(QStringLiteral(" (1).pdf")));
    EXPECT_LE(counted.toUtf8().size(), 254);
    // " (1).pdf" takes 8 bytes, leaving 246 for exactly 82 characters, one fewer than without the
    // counter; both names share that beginning.
    EXPECT_EQ(counted.left(counted.size() - 8), plain.left(counted.size() - 8));

    // An "extension" over 20 characters is part of the name: the whole name is cut.
    const QString longExt = QString(250, QChar(u'a')) + QStringLiteral(".") + QString(30, QChar(u'b'));
    const QString cut = fitFileName(longExt, 0);
    // 250 + 1 + 30 gives 281 bytes; the cut at 254 keeps the dot and three of the "b"s.
    EXPECT_EQ(cut.toUtf8().size(), 254);
    EXPECT_EQ(cut, longExt.left(254));

    // A cut that ends in a blank loses it when neither counter nor extension follows.
    const QString blankCut = QString(253, QChar(u'a')) + QStringLiteral("  ") + QString(50, QChar(u'b'));
    EXPECT_EQ(fitFileName(blankCut, 0), QString(253, QChar(u'a')));
    // Code points are never split: 4-byte characters are kept whole.
    const QString emoji = u16(u"\U0001F600").repeated(100);
    const QString fitted = fitFileName(emoji, 0);
    // 63 emoji of 4 bytes make 252; a 64th would need 256.
    EXPECT_EQ(fitted.toUtf8().size(), 252);
    EXPECT_FALSE(fitted.back().isHighSurrogate());
}

TEST(LowerExtension, IsTheTextAfterTheLastDot) {
    EXPECT_EQ(lowerExtensionOf(QStringLiteral("report.PDF")), QStringLiteral("pdf"));
    EXPECT_EQ(lowerExtensionOf(QStringLiteral("a.tar.GZ")), QStringLiteral("gz"));
    EXPECT_EQ(lowerExtensionOf(QStringLiteral("pdf")), QString());
    EXPECT_EQ(lowerExtensionOf(QStringLiteral("report.")), QString());
}

TEST(FileIdPattern, OnlyPlainIdsMayEnterAPath) {
    for (const char* ok : {"f-1", "abc_DEF.9", "...a", "a..b"}) EXPECT_TRUE(isValidFileId(QString::fromLatin1(ok))) << ok;
    // "." and ".." are refused as whole ids, though dots inside an id are fine. "ab\n" catches a
    // pattern whose "$" would match before a final newline, and the 101-character id is too long.
    for (const QString& bad : {QStringLiteral("."), QStringLiteral(".."), QString(), QStringLiteral("a/b"), QStringLiteral("../x"),
                               QStringLiteral("a b"), QStringLiteral("파일"), QString(101, QChar(u'a')), QStringLiteral("a\nb"),
                               QStringLiteral("ab\n"), QStringLiteral("%2e%2e")})
        EXPECT_FALSE(isValidFileId(bad)) << bad.toStdString();
}

TEST(CreateUniqueFile, EveryNameLandsInsideTheFolderAndNothingIsOverwritten) {
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString outside = QDir(dir.path()).filePath(QStringLiteral("x"));
    const QStringList escapes = {QStringLiteral("../../x"), QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("."),
                                 u16(u"a\u0000b"), QString(300, QChar(u'한')) + QStringLiteral(".hwp"),
                                 QStringLiteral("/etc/passwd"), QStringLiteral("..\\..\\x"), QStringLiteral("con")};
    // Some of these names are equal once cleaned: "a/b" and the one with a NUL both give "a_b".
    // Files of earlier rounds stay on disk, so a later one has to take a counter.
    for (const QString& name : escapes) {
        std::unique_ptr<QFile> file = createUniqueFile(folder, name);
        ASSERT_TRUE(file->isOpen()) << name.toStdString();
        EXPECT_EQ(QFileInfo(file->fileName()).absolutePath(), QFileInfo(folder).absoluteFilePath()) << name.toStdString();
        EXPECT_LE(QFileInfo(file->fileName()).fileName().toUtf8().size(), 255);
    }
    EXPECT_FALSE(QFileInfo::exists(outside));

    // The same name again counts up; the first file keeps its bytes.
    {
        // The inner scope destroys the QFile, which flushes and closes it, so the bytes are on
        // disk before the same name is asked for again.
        std::unique_ptr<QFile> first = createUniqueFile(folder, QStringLiteral("보고서.pdf"));
        first->write("first");
    }
    std::unique_ptr<QFile> second = createUniqueFile(folder, QStringLiteral("보고서.pdf"));
    std::unique_ptr<QFile> third = createUniqueFile(folder, QStringLiteral("보고서.pdf"));
    EXPECT_EQ(QFileInfo(second->fileName()).fileName(), QStringLiteral("보고서 (1).pdf"));
    EXPECT_EQ(QFileInfo(third->fileName()).fileName(), QStringLiteral("보고서 (2).pdf"));
    QFile first(QDir(folder).filePath(QStringLiteral("보고서.pdf")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("first"));

    // A link under the name (even a dangling one) is never followed.
    const QString target = QDir(dir.path()).filePath(QStringLiteral("target.txt"));
    ASSERT_TRUE(QFile::link(target, QDir(folder).filePath(QStringLiteral("link.txt"))));
    // A plain existence check follows the link and reports its absent target as free, and opening
    // that name would then create target.txt outside the folder. The link itself has to count as a
    // taken name.
    std::unique_ptr<QFile> beside = createUniqueFile(folder, QStringLiteral("link.txt"));
    EXPECT_EQ(QFileInfo(beside->fileName()).fileName(), QStringLiteral("link (1).txt"));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(CreateUniqueFile, AFolderThatRefusesIsAFileSystemError) {
    QTemporaryDir dir;
    // createUniqueFile does not make the folder; its caller has to do that first.
    EXPECT_THROW(createUniqueFile(QDir(dir.path()).filePath(QStringLiteral("missing/deeper")), QStringLiteral("a.txt")),
                 FileSystemError);
}

}  // namespace
