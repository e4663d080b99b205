/*
 * Keeps the desktop's colour scheme, animation and notification banner settings current while the
 * program runs, and hands the animation wish on to the reduced-motion setting. On non-Windows
 * systems one source is the settings portal on D-Bus: a bulk read, or single reads where that call
 * is unknown, fills a value table that later change signals update, and the typed getters
 * interpret that table on request. The other source is the XSETTINGS property of an X settings
 * manager, reached over a separate xcb connection whose socket notifier drives event handling.
 * Both sources report an unknown value as nullopt and signal only when a stored value differs from
 * the one before. The last function joins them, with the portal's answer taking precedence.
 */
#include "desktop/desktop_settings.h"

#ifndef _WIN32   // Windows reads its own settings (desktop_settings_win.cpp)
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStringList>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <xcb/xcb.h>
#endif
#include <QPointer>
#include <QTimer>

#include "ui/motion.h"

namespace kesto {

namespace {

// A portal that hangs must not keep the values unknown for long; they simply stay unknown.
constexpr int kCallTimeoutMs = 3000;

// The newline keeps the two halves apart: without it ("a", "bc") and ("ab", "c") would share one
// entry in values_.
QString slot(const QString& ns, const QString& key) { return ns + QLatin1Char('\n') + key; }

#ifndef _WIN32
// Namespaces asked for in the bulk read. A new setting has to be added here, in watched() and in
// the key table of readEach(), or one of the read paths will miss it.
const QStringList& watchedNamespaces() {
    static const QStringList all{QString::fromLatin1(kAppearanceNamespace), QString::fromLatin1(kGnomeInterfaceNamespace),
                                 QString::fromLatin1(kGnomeNotificationsNamespace)};
    return all;
}

// Filter for both ReadAll answers and change signals, since either can carry other keys of the
// same namespaces; only keys accepted here reach store() from those paths.
bool watched(const QString& ns, const QString& key) {
    return (ns == QLatin1String(kAppearanceNamespace) && key == QLatin1String(kColorSchemeKey)) ||
           (ns == QLatin1String(kGnomeInterfaceNamespace) && key == QLatin1String(kEnableAnimationsKey)) ||
           (ns == QLatin1String(kGnomeNotificationsNamespace) && key == QLatin1String(kShowBannersKey));
}

// Older portals wrap Read's answer in a second variant; unwrap all of them.
QVariant unwrap(QVariant v) {
    // The exact type test matters beside canConvert: only a real QDBusVariant is opened, so the
    // loop stops at the first plain value. For example variant(variant(1)) takes two rounds and
    // ends as 1.
    while (v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

QDBusMessage portalCall(const char* method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                                          QString::fromLatin1(kPortalSettingsInterface), QString::fromLatin1(method));
}

#endif
}  // namespace

#ifndef _WIN32   // the Windows form: desktop_settings_win.cpp
DesktopSettingsPortal::DesktopSettingsPortal(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
    if (!bus_.isConnected()) {
        // Deferred to the event loop so that loaded() is emitted after the constructor has
        // returned and the caller had a chance to connect. With this as context, the timer does
        // nothing if the object is gone by then.
        QTimer::singleShot(0, this, [this] { finishLoading(false); });
        return;
    }
    // Subscribed before the first read, so no change between the two is lost.
    // QtDBus matches the slot's parameters by their registered types; QDBusVariant is
    // registered only on first use.
    qRegisterMetaType<QDBusVariant>();
    bus_.connect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                 QString::fromLatin1(kPortalSettingsInterface), QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    readAll();
}

DesktopSettingsPortal::~DesktopSettingsPortal() {
    if (bus_.isConnected())
        bus_.disconnect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                        QString::fromLatin1(kPortalSettingsInterface), QStringLiteral("SettingChanged"), this,
                        SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

// Created on first use and not deleted, so its destructor does not run during static teardown at
// exit.
DesktopSettingsPortal& DesktopSettingsPortal::instance() {
    static DesktopSettingsPortal* portal = new DesktopSettingsPortal(QDBusConnection::sessionBus());
    return *portal;
}

// Starts the read and returns at once. The watcher is a child of this object, so destroying the
// portal object also drops the pending answer and its callback.
void DesktopSettingsPortal::readAll() {
    QDBusMessage call = portalCall("ReadAll");
    call << watchedNamespaces();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        // The watcher is still emitting its signal here, so it must be deleted later rather than
        // directly.
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // A portal without ReadAll still answers Read.
            if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) readEach();
            else finishLoading(false);
            return;
        }
        if (reply.arguments().isEmpty()) {
            // An answer without arguments still proves that a portal is there: it counts as
            // available, with no values known.
            finishLoading(true);
            return;
        }
        // a{sa{sv}}: namespace -> key -> value
        const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
        QMap<QString, QVariantMap> all;
        // An answer of another shape is not demarshalled; the map stays empty and loading still
        // finishes as available.
        if (arg.currentSignature() == QLatin1String("a{sa{sv}}")) arg >> all;
        for (auto ns = all.cbegin(); ns != all.cend(); ++ns)
            for (auto it = ns->cbegin(); it != ns->cend(); ++it)
                if (watched(ns.key(), it.key())) store(ns.key(), it.key(), unwrap(it.value()));
        // Comes after the store() calls, so listeners to loaded() find the values in place. Change
        // signals for those values are therefore emitted before loaded().
        finishLoading(true);
    });
}

void DesktopSettingsPortal::readEach() {
    const std::pair<const char*, const char*> keys[] = {{kAppearanceNamespace, kColorSchemeKey},
                                                        {kGnomeInterfaceNamespace, kEnableAnimationsKey},
                                                        {kGnomeNotificationsNamespace, kShowBannersKey}};
    // Set to the full count before any call is sent; each answer, good or bad, lowers it by one,
    // and the one that reaches zero finishes loading.
    pendingReads_ = int(std::size(keys));
    // Shared by the three callbacks, which run after this function has returned. One sign of life
    // is enough: two timeouts and one value still give available.
    auto answered = std::make_shared<bool>(false);
    for (const auto& [ns, key] : keys) {
        QDBusMessage call = portalCall("Read");
        call << QString::fromLatin1(ns) << QString::fromLatin1(key);
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, answered, ns = QString::fromLatin1(ns), key = QString::fromLatin1(key)](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    const QDBusMessage reply = w->reply();
                    // A key the portal does not know is an error answer, and the portal is still there.
                    if (reply.type() != QDBusMessage::ErrorMessage) {
                        *answered = true;
                        if (!reply.arguments().isEmpty()) store(ns, key, unwrap(reply.arguments().constFirst()));
                    } else if (reply.errorName().startsWith(QLatin1String("org.freedesktop.portal.Error"))) {
                        *answered = true;
                    }
                    if (--pendingReads_ == 0) finishLoading(*answered);
                });
    }
}
#endif

// Availability is updated on each call, but loaded() is emitted only on the first.
void DesktopSettingsPortal::finishLoading(bool available) {
    available_ = available;
    if (loaded_) return;
    loaded_ = true;
    emit loaded();
}

#ifndef _WIN32
void DesktopSettingsPortal::onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value) {
    if (!watched(ns, key)) return;
    available_ = true;
    store(ns, key, unwrap(value.variant()));
}
#endif

// Single entry point for writing values_. A missing or invalid value removes the entry, so the
// getters go back to unknown.
void DesktopSettingsPortal::store(const QString& ns, const QString& key, std::optional<QVariant> value) {
    const QString k = slot(ns, key);
    const auto before = this->value(ns, key);
    if (value && value->isValid()) values_.insert(k, *value);
    else values_.remove(k);
    const auto after = this->value(ns, key);
    // Compares raw values, not their meaning. A repeated 1 for the colour scheme is silent, while
    // a change from 0 to 7 emits colorSchemeChanged even though both map to noPreference.
    if (before == after) return;
    emit settingChanged(ns, key);
    // Emitted after the table is updated, so the getter called here already sees the new value.
    // The banner setting has no signal of its own; listeners use settingChanged.
    if (ns == QLatin1String(kAppearanceNamespace) && key == QLatin1String(kColorSchemeKey)) emit colorSchemeChanged(colorScheme());
    if (ns == QLatin1String(kGnomeInterfaceNamespace) && key == QLatin1String(kEnableAnimationsKey))
        emit animationsEnabledChanged(animationsEnabled());
}

std::optional<QVariant> DesktopSettingsPortal::value(const QString& ns, const QString& key) const {
    auto it = values_.constFind(slot(ns, key));
    if (it == values_.cend()) return std::nullopt;
    return *it;
}

std::optional<DesktopColorScheme> DesktopSettingsPortal::colorScheme() const {
    const auto v = value(QString::fromLatin1(kAppearanceNamespace), QString::fromLatin1(kColorSchemeKey));
    // Nullopt means the desktop gave no usable answer, which differs from noPreference, an answer
    // that states no wish.
    if (!v) return std::nullopt;
    // The portal sends an unsigned 32-bit number; anything else is not a colour scheme.
    const int type = v->metaType().id();
    if (type != QMetaType::UInt && type != QMetaType::Int) return std::nullopt;
    switch (v->toUInt()) {
    case 0: return DesktopColorScheme::noPreference;
    case 1: return DesktopColorScheme::preferDark;
    case 2: return DesktopColorScheme::preferLight;
    default: return DesktopColorScheme::noPreference;  // a future value: no wish we understand
    }
}

std::optional<bool> DesktopSettingsPortal::animationsEnabled() const {
    const auto v = value(QString::fromLatin1(kGnomeInterfaceNamespace), QString::fromLatin1(kEnableAnimationsKey));
    // The type is tested first because toBool() returns false for a value it cannot convert, which
    // would read as animations switched off.
    if (!v || v->metaType().id() != QMetaType::Bool) return std::nullopt;
    return v->toBool();
}

std::optional<bool> DesktopSettingsPortal::showBanners() const {
    const auto v = value(QString::fromLatin1(kGnomeNotificationsNamespace), QString::fromLatin1(kShowBannersKey));
    if (!v || v->metaType().id() != QMetaType::Bool) return std::nullopt;
    return v->toBool();
}

// ---- X settings -------------------------------------------------------------------------------

std::optional<int> xsettingsInteger(const QByteArray& property, const QByteArray& name) {
    // byte order, 3 unused, serial, count; then per setting: type, unused, name length, name
    // (padded to 4), last-change serial, value (int: 4; string: length, bytes padded; colour: 8).
    const auto size = qsizetype(property.size());
    // The header alone takes 12 bytes, and the count at offset 8 is read without a further check.
    if (size < 12) return std::nullopt;
    const bool bigEndian = property[0] == 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(property.constData());
    auto card16 = [&](qsizetype at) -> quint32 {
        return bigEndian ? quint32(bytes[at] << 8 | bytes[at + 1]) : quint32(bytes[at + 1] << 8 | bytes[at]);
    };
    // Each byte is widened before the shift, because a byte of 128 or more shifted left by 24 does
    // not fit a signed int.
    auto card32 = [&](qsizetype at) -> quint32 {
        return bigEndian ? quint32(bytes[at]) << 24 | quint32(bytes[at + 1]) << 16 | quint32(bytes[at + 2]) << 8 | bytes[at + 3]
                         : quint32(bytes[at + 3]) << 24 | quint32(bytes[at + 2]) << 16 | quint32(bytes[at + 1]) << 8 | bytes[at];
    };
    // Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
    auto pad4 = [](qsizetype n) { return (n + 3) & ~qsizetype(3); };
    const quint32 count = card32(8);
    qsizetype at = 12;
    // Records have varying sizes, so each one before the wanted setting must be walked. With
    // "Gtk/EnableAnimations" (20 bytes) as the sole record, at goes from 12 to 16, then past name
    // and serial to 40, and the value occupies bytes 40 to 43 of a 44-byte property.
    for (quint32 i = 0; i < count; ++i) {
        if (at + 4 > size) return std::nullopt;
        const int type = bytes[at];
        const qsizetype nameLength = card16(at + 2);
        at += 4;
        // Covers the padded name and the serial together, before either is skipped.
        if (at + pad4(nameLength) + 4 > size) return std::nullopt;
        const QByteArray settingName = property.mid(at, nameLength);
        at += pad4(nameLength) + 4;  // the name, then the last-change serial
        switch (type) {
        case 0:  // integer
            if (at + 4 > size) return std::nullopt;
            if (settingName == name) return int(qint32(card32(at)));
            at += 4;
            break;
        case 1: {  // string
            if (at + 4 > size) return std::nullopt;
            const qsizetype length = card32(at);
            // A length beyond the whole property ends the parse before it is added to the offset.
            // Padding may still carry the offset past the end, which the check at the top of the
            // next round catches.
            if (length > size) return std::nullopt;
            at += 4 + pad4(length);
            // The name was found but its value is no integer, so the answer is unknown and the
            // search ends.
            if (settingName == name) return std::nullopt;
            break;
        }
        case 2:  // colour
            at += 8;
            if (settingName == name) return std::nullopt;
            break;
        // The size of an unknown type's value is not known, so the next record cannot be located.
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

#ifndef _WIN32
// Owns the xcb connection and its notifier. The notifier goes first because it watches the
// descriptor that xcb_disconnect closes.
struct XSettingsReader::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_window_t owner = XCB_NONE;
    xcb_atom_t selection = XCB_NONE, settings = XCB_NONE, manager = XCB_NONE;
    QSocketNotifier* notifier = nullptr;
    ~Connection() {
        delete notifier;
        if (c) xcb_disconnect(c);
    }
    // Blocks for one round trip. The 0 asks the server to create a missing atom, so the names can
    // be compared with later events even when no manager has run yet.
    xcb_atom_t atom(const QByteArray& name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_NONE);
        free(r);
        return a;
    }
};

XSettingsReader::XSettingsReader(const QByteArray& display, QObject* parent) : QObject(parent) {
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
    // An early return leaves x_ empty and the animation value unknown; a connection already opened
    // is closed by the unique_ptr.
    if (name.isEmpty()) return;  // no X server: nothing to read
    auto x = std::make_unique<Connection>();
    int screen = 0;
    x->c = xcb_connect(name.constData(), &screen);
    if (!x->c || xcb_connection_has_error(x->c)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x->c));
    // Walks to the screen number that xcb_connect took from the display name; the selection name
    // below carries the same number.
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return;
    x->root = it.data->root;
    x->selection = x->atom("_XSETTINGS_S" + QByteArray::number(screen));
    x->settings = x->atom("_XSETTINGS_SETTINGS");
    x->manager = x->atom("MANAGER");
    // A settings manager that starts later announces itself on the root window. This
    // connection is ours alone, so its event mask there disturbs nobody.
    const uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x->c, x->root, XCB_CW_EVENT_MASK, &rootMask);
    x->notifier = new QSocketNotifier(xcb_get_file_descriptor(x->c), QSocketNotifier::Read);
    connect(x->notifier, &QSocketNotifier::activated, this, [this] { processEvents(); });
    // watchOwner() and read() work through x_, and read() needs the owner that watchOwner() finds,
    // so these three steps keep this order.
    x_ = std::move(x);
    watchOwner();
    read();
}

XSettingsReader::~XSettingsReader() = default;

// One blocking check over a short-lived connection. False means the server answered that nobody
// owns the compositor selection; nullopt means no display, no connection or no reply.
std::optional<bool> x11CompositorRunning(const QByteArray& display) {
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
    if (name.isEmpty()) return std::nullopt;
    int screen = 0;
    xcb_connection_t* c = xcb_connect(name.constData(), &screen);
    std::optional<bool> owned;
    if (c && !xcb_connection_has_error(c)) {
        const QByteArray atomName = "_NET_WM_CM_S" + QByteArray::number(screen);
        xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(atomName.size()), atomName.constData()), nullptr);
        if (a && a->atom != XCB_NONE) {
            xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a->atom), nullptr);
            if (r) owned = r->owner != XCB_NONE;
            free(r);
        }
        free(a);
    }
    if (c) xcb_disconnect(c);
    return owned;
}

XSettingsReader& XSettingsReader::instance() {
    static XSettingsReader* reader = new XSettingsReader;
    return *reader;
}

// Finds the current settings manager and asks for events on its window: property changes for new
// values, structure events for its end. Without an owner, XCB_NONE is stored and read() reports
// unknown.
void XSettingsReader::watchOwner() {
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(x_->c, xcb_get_selection_owner(x_->c, x_->selection), nullptr);
    x_->owner = r ? r->owner : xcb_window_t(XCB_NONE);
    free(r);
    if (x_->owner != XCB_NONE) {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x_->c, x_->owner, XCB_CW_EVENT_MASK, &mask);
    }
    // The mask change has no reply to wait for, so without a flush it could sit in the output
    // buffer.
    xcb_flush(x_->c);
}

void XSettingsReader::read() {
    std::optional<bool> now;
    if (x_->owner != XCB_NONE) {
        // The length is in 4-byte units, so up to 256 KiB are fetched.
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            x_->c, xcb_get_property(x_->c, 0, x_->owner, x_->settings, x_->settings, 0, 64 * 1024), nullptr);
        if (p && p->format == 8) {
            const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(p)), xcb_get_property_value_length(p));
            if (const auto v = xsettingsInteger(bytes, "Gtk/EnableAnimations")) now = *v != 0;
        }
        free(p);
    }
    // A vanished owner or a property without the setting gives nullopt, which is also reported if
    // a value was known before. The read in the constructor runs before anyone can connect, so
    // users must fetch the first value themselves.
    if (now == animations_) return;
    animations_ = now;
    emit animationsEnabledChanged(animations_);
}

void XSettingsReader::processEvents() {
    bool changed = false, ownerChanged = false;
    // One notifier activation can stand for several queued events, so the queue is drained; the
    // flags fold many changes into a single read. Each event is freed by the caller.
    while (xcb_generic_event_t* e = xcb_poll_for_event(x_->c)) {
        // The top bit marks events sent by another client, as the MANAGER announcement is; masking
        // it lets those match too.
        switch (e->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (p->window == x_->owner && p->atom == x_->settings) changed = true;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window == x_->owner) ownerChanged = true;
            break;
        case XCB_CLIENT_MESSAGE: {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            // Other managers announce themselves with the same message, so the selection atom in
            // the second field must match this screen's settings selection.
            if (m->type == x_->manager && m->data.data32[1] == x_->selection) ownerChanged = true;
            break;
        }
        default: break;
        }
        free(e);
    }
    if (xcb_connection_has_error(x_->c)) {
        // A broken connection can leave its descriptor readable, which would activate the notifier
        // over and over. The last known value stays.
        x_->notifier->setEnabled(false);
        return;
    }
    // The owner is renewed first, since read() asks the window stored there. A new owner implies a
    // new read even without a property event.
    if (ownerChanged) watchOwner();
    if (changed || ownerChanged) read();
}
#endif

void followDesktopMotionSetting(DesktopSettingsPortal& portal, XSettingsReader* xsettings) {
    // The reader may be deleted before the portal; the QPointer then turns null and the fallback
    // is skipped.
    QPointer<XSettingsReader> x = xsettings;
    auto apply = [&portal, x] {
        std::optional<bool> enabled = portal.animationsEnabled();
        // X settings count only while the portal has no answer. With the portal saying false and X
        // saying true, animations are off.
        if (!enabled && x) enabled = x->animationsEnabled();
        // The sense is inverted: animations enabled means motion is not reduced. Unknown is passed
        // on as nullopt rather than as a default.
        ReducedMotionSetting::instance().setDesktopValue(enabled ? std::optional<bool>(!*enabled) : std::nullopt);
    };
    // Takes over values that were read before the connections below exist; their signals have
    // already passed.
    apply();
    QObject::connect(&portal, &DesktopSettingsPortal::animationsEnabledChanged, &ReducedMotionSetting::instance(),
                     [apply](std::optional<bool>) { apply(); });
    // The portal is the context object because the callback holds a reference to it, so the
    // connection ends when the portal is destroyed.
    if (xsettings)
        QObject::connect(xsettings, &XSettingsReader::animationsEnabledChanged, &portal,
                         [apply](std::optional<bool>) { apply(); });
}

}  // namespace kesto
