// A picked photo's name and type: the name is the path's last segment by the platform's own
// separators, the type the dialog's image type or the lower-cased ending's. Runs under Wine too.

#include <gtest/gtest.h>

#include "files/pickers.h"

using namespace kesto;

namespace {

TEST(PickedPhotoNames, TheNameIsTheLastSegmentOfThePath) {
    struct Case {
        QString path, name;
    };
#ifdef Q_OS_WIN
    const Case cases[] = {
        {QStringLiteral("C:\\Users\\kim\\사진\\me.PNG"), QStringLiteral("me.PNG")},
        {QStringLiteral("C:/Users/kim/me.jpeg"), QStringLiteral("me.jpeg")},  // the dialog's own form
        {QStringLiteral("\\\\server\\share\\a.b\\photo"), QStringLiteral("photo")},
        {QStringLiteral("me.gif"), QStringLiteral("me.gif")},
    };
#else
    const Case cases[] = {
        {QStringLiteral("/home/kim/사진/me.PNG"), QStringLiteral("me.PNG")},
        {QStringLiteral("/home/kim/back\\slash.png"), QStringLiteral("back\\slash.png")},  // a name's own character here
        {QStringLiteral("/home/a.png/photo"), QStringLiteral("photo")},
        {QStringLiteral("me.gif"), QStringLiteral("me.gif")},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(pickedFileName(c.path), c.name);
    }
}

TEST(PickedPhotoNames, TheTypeIsTheReportedImageTypeElseTheEndings) {
    struct Case {
        QString name;
        std::optional<QString> reported;
        QString sent;
    };
    const Case cases[] = {
        {QStringLiteral("ME.PNG"), std::nullopt, QStringLiteral("image/png")},
        {QStringLiteral("a.webp"), std::nullopt, QStringLiteral("image/webp")},
        {QStringLiteral("a.Gif"), std::nullopt, QStringLiteral("image/gif")},
        {QStringLiteral("a.jpeg"), std::nullopt, QStringLiteral("image/jpeg")},
        {QStringLiteral("a.bmp"), std::nullopt, QStringLiteral("image/jpeg")},  // not listed
        {QStringLiteral("png"), std::nullopt, QStringLiteral("image/jpeg")},   // no ending at all
        {QStringLiteral("a.png"), QStringLiteral("image/heic"), QStringLiteral("image/heic")},
        {QStringLiteral("a.gif"), QStringLiteral("application/octet-stream"), QStringLiteral("image/gif")},
        {QStringLiteral("a.jpg"), QString(), QStringLiteral("image/jpeg")},
    };
#ifdef Q_OS_WIN
    const QString folder = QStringLiteral("C:\\Users\\kim.png\\");
#else
    const QString folder = QStringLiteral("/home/kim.png/");
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(imageMimeType(PickedPhoto{folder + c.name, c.reported}), c.sent);
    }
}

}  // namespace
