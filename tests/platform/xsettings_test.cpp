// The X settings' "Gtk/EnableAnimations": the property's format, and a settings manager on an
// X server of the test's own that appears, changes its value and goes away.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QtEndian>
#include <xcb/xcb.h>

#include "desktop/desktop_settings.h"
#include "support/own_x_server.h"
#include "ui/motion.h"

namespace kesto::test {
namespace {

struct Setting {
    int type;  // 0 integer, 1 string, 2 colour
    QByteArray name;
    qint32 integer = 0;
    QByteArray text;
};

// An _XSETTINGS_SETTINGS property as a settings manager writes it.
QByteArray encode(const std::vector<Setting>& settings, bool bigEndian = false) {
    QByteArray out;
    auto card16 = [&](quint16 v) {
        char b[2];
        bigEndian ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        out.append(b, 2);
    };
    auto card32 = [&](quint32 v) {
        char b[4];
        bigEndian ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto pad = [&] { out.append(QByteArray((4 - out.size() % 4) % 4, '\0')); };
    out.append(char(bigEndian ? 1 : 0)).append(QByteArray(3, '\0'));
    card32(7);  // serial
    card32(quint32(settings.size()));
    for (const Setting& s : settings) {
        out.append(char(s.type)).append('\0');
        card16(quint16(s.name.size()));
        out.append(s.name);
        pad();
        card32(1);  // last change
        if (s.type == 0) card32(quint32(s.integer));
        if (s.type == 1) {
            card32(quint32(s.text.size()));
            out.append(s.text);
            pad();
        }
        if (s.type == 2) out.append(QByteArray(8, '\x7f'));
    }
    return out;
}

TEST(XSettingsFormat, IntegersAreFoundAmongStringsAndColoursInEitherByteOrder) {
    const QByteArray name = "Gtk/EnableAnimations";
    const std::vector<Setting> mixed{{1, "Net/ThemeName", 0, "Adwaita-dark"}, {2, "Gtk/Color", 0, {}}, {0, name, 0, {}},
                                     {0, "Xft/DPI", 98304, {}}};
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big);
        EXPECT_EQ(xsettingsInteger(encode(mixed, big), name), 0);
        EXPECT_EQ(xsettingsInteger(encode(mixed, big), "Xft/DPI"), 98304);
        EXPECT_EQ(xsettingsInteger(encode(mixed, big), "Net/ThemeName"), std::nullopt);  // a string
        EXPECT_EQ(xsettingsInteger(encode(mixed, big), "Gtk/Missing"), std::nullopt);
    }
    const QByteArray whole = encode({{1, "Net/ThemeName", 0, "Adwaita"}, {0, name, 1, {}}});
    EXPECT_EQ(xsettingsInteger(whole, name), 1);
    // Cut short anywhere, or claiming more than it holds: no value, never a read past the end.
    for (qsizetype n = 0; n < whole.size(); ++n) EXPECT_EQ(xsettingsInteger(whole.left(n), name), std::nullopt) << n;
    QByteArray lying = whole;
    lying[12 + 4 + 16 + 4] = '\xff';  // the theme name's length
    EXPECT_EQ(xsettingsInteger(lying, name), std::nullopt);
}

// A settings manager on its own connection: owns the selection, holds the property.
class SettingsManager {
public:
    explicit SettingsManager(const QByteArray& display) {
        c_ = xcb_connect(display.constData(), nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        selection_ = internAtom(c_, "_XSETTINGS_S0");
        settings_ = internAtom(c_, "_XSETTINGS_SETTINGS");
    }
    ~SettingsManager() { xcb_disconnect(c_); }
    void set(const QByteArray& property) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, settings_, settings_, 8, uint32_t(property.size()),
                            property.constData());
        xcb_flush(c_);
    }
    // Takes the selection and tells the root window, as a manager starting up does.
    void announce() {
        xcb_set_selection_owner(c_, window_, selection_, XCB_CURRENT_TIME);
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = root_;
        m.type = internAtom(c_, "MANAGER");
        m.data.data32[0] = XCB_CURRENT_TIME;
        m.data.data32[1] = selection_;
        m.data.data32[2] = window_;
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&m));
        xcb_flush(c_);
    }
    void quit() {
        xcb_destroy_window(c_, window_);
        xcb_flush(c_);
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_, window_;
    xcb_atom_t selection_, settings_;
};

TEST(XSettingsReaderTest, FollowsAManagerThatComesChangesAndGoes) {
    OwnXServer x;
    if (x.display().isEmpty()) GTEST_SKIP() << "Xvfb did not start";
    XSettingsReader reader(x.display());
    EXPECT_EQ(reader.animationsEnabled(), std::nullopt);  // no settings manager yet
    QSignalSpy changes(&reader, &XSettingsReader::animationsEnabledChanged);

    SettingsManager manager(x.display());
    manager.set(encode({{0, "Gtk/EnableAnimations", 0, {}}}));
    manager.announce();
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(reader.animationsEnabled(), false);

    // Without a portal the X settings decide reduced motion.
    DesktopSettingsPortal noPortal(QDBusConnection(QStringLiteral("never-connected")));
    followDesktopMotionSetting(noPortal, &reader);
    EXPECT_TRUE(isReducedMotion());

    manager.set(encode({{1, "Net/ThemeName", 0, "Adwaita"}, {0, "Gtk/EnableAnimations", 1, {}}}));
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(reader.animationsEnabled(), true);
    EXPECT_FALSE(isReducedMotion());

    manager.quit();
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(reader.animationsEnabled(), std::nullopt);
    EXPECT_FALSE(isReducedMotion());
    ReducedMotionSetting::instance().setDesktopValue(std::nullopt);
}

}  // namespace
}  // namespace kesto::test
