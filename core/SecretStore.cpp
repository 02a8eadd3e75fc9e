/*
 * Implements the password backend on libsecret, loaded at run time through QLibrary, so a missing
 * library only makes the backend report failure. api() resolves the needed libsecret and GLib
 * entry points once, and marks the table ok only when every one was found. Each Libsecret method
 * checks that flag before calling anything. store, lookup and remove address one entry by the same
 * four string attributes built from a Key. backend() hands out this implementation unless
 * setBackend installed another.
 */
#include "SecretStore.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

// GLib's D-Bus headers name a member "signals", which Qt defines as a word.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace SecretStore
{

namespace
{

// The calls taken from libsecret (and the GLib it brings) once loaded.
struct Api {
    // Each pointer takes the exact type of the function it names through decltype, so every call
    // below is type-checked against the header even though the address comes from the loaded
    // library.
    decltype(&secret_password_store_sync) store = nullptr;
    decltype(&secret_password_lookup_sync) lookup = nullptr;
    decltype(&secret_password_clear_sync) clear = nullptr;
    decltype(&secret_password_free) freePassword = nullptr;
    decltype(&g_error_free) freeError = nullptr;
    decltype(&g_bus_get_sync) bus = nullptr;
    decltype(&g_dbus_connection_call_sync) call = nullptr;
    decltype(&g_variant_new) variant = nullptr;
    decltype(&g_variant_get) variantGet = nullptr;
    decltype(&g_variant_unref) unrefVariant = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    // True only when every pointer above resolved. Resolution stops at the first missing symbol,
    // so with ok false the later pointers may still be null.
    bool ok = false;
};

const Api &api()
{
    // The static is initialised once per process, so a load that failed is remembered and not
    // retried on later calls.
    static const Api a = [] {
        Api r;
        // The library object is static so the resolved addresses stay valid for the whole run;
        // version 0 makes QLibrary look for the .so.0 file of secret-1.
        static QLibrary lib(QStringLiteral("secret-1"), 0);
        if (!lib.load())
            return r;
        auto get = [](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib.resolve(name));
            return fn != nullptr;
        };
        // The && chain stops at the first symbol not found, which leaves the remaining pointers
        // null and ok false.
        r.ok = get(r.store, "secret_password_store_sync") && get(r.lookup, "secret_password_lookup_sync") &&
               get(r.clear, "secret_password_clear_sync") && get(r.freePassword, "secret_password_free") &&
               get(r.freeError, "g_error_free") && get(r.bus, "g_bus_get_sync") &&
               get(r.call, "g_dbus_connection_call_sync") && get(r.variant, "g_variant_new") &&
               get(r.variantGet, "g_variant_get") && get(r.unrefVariant, "g_variant_unref") &&
               get(r.unref, "g_object_unref");
        return r;
    }();
    return a;
}

const SecretSchema *schema()
{
    // Four string attributes identify an entry, and the attribute array ends at the entry with a
    // null name. The trailing zero and nulls fill the schema's reserved fields.
    static const SecretSchema s = {"cn.yanxi.kaidan.ServerPassword",
                                   SECRET_SCHEMA_NONE,
                                   {{"host", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"port", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"database", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Attribute texts kept alive for one call.
struct Attributes {
    // The port is kept as decimal text because all four schema attributes are strings. The byte
    // arrays must outlive the libsecret call that reads their constData pointers.
    QByteArray host, port, database, user;
    explicit Attributes(const Key &k)
        : host(k.host.toUtf8()), port(QByteArray::number(k.port)), database(k.database.toUtf8()),
          user(k.user.toUtf8())
    {
    }
};

// Reads and frees a GError in one step. A null error gives an empty text, so callers can pass
// whatever their error slot holds after any call.
QString takeError(GError *e)
{
    if (!e)
        return QString();
    const QString text = QString::fromUtf8(e->message);
    api().freeError(e);
    return text;
}

class Libsecret : public Backend
{
public:
    bool available() override
    {
        // No session bus, no service: and no attempt to start a bus here.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // Without a bus address and without a bus socket in the runtime directory there is no
        // session bus to reach, so the check ends before the library is even loaded.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
            (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus"))))
            return false;
        const Api &a = api();
        if (!a.ok)
            return false;
        GError *error = nullptr;
        GDBusConnection *bus = a.bus(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus) {
            takeError(error);
            return false;
        }
        // Only a service that runs now: starting one could wait half a minute.
        GVariant *reply = a.call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "NameHasOwner", a.variant("(s)", "org.freedesktop.secrets"), nullptr,
                                 G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
        // Stays FALSE when the call failed or ran past its 1000 ms timeout, so any error reads as
        // no running service.
        gboolean owned = FALSE;
        if (reply) {
            a.variantGet(reply, "(b)", &owned);
            a.unrefVariant(reply);
        }
        // The error is freed on every path, and the bus reference from g_bus_get_sync is dropped,
        // so each call to available() takes and releases its own.
        takeError(error);
        a.unref(bus);
        return owned;
    }

    bool store(const Key &key, const QString &password, QString *why) override
    {
        const Api &a = api();
        if (!a.ok) {
            *why = QStringLiteral("没有找到 libsecret");
            return false;
        }
        const Attributes at(key);
        // The label is the text a keyring window shows for the entry. An empty host is written as
        // the local machine, as describe() does in the settings.
        const QByteArray label = QStringLiteral("砚溪开单宝 数据库密码 %1@%2/%3")
                                     .arg(key.user, key.host.isEmpty() ? QStringLiteral("本机") : key.host,
                                          key.database)
                                     .toUtf8();
        GError *error = nullptr;
        const QByteArray secret = password.toUtf8();
        // The entry goes into the default collection. The attribute list is name/value pairs
        // matching the schema and must end with nullptr.
        const bool ok = a.store(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(), nullptr,
                                &error, "host", at.host.constData(), "port", at.port.constData(), "database",
                                at.database.constData(), "user", at.user.constData(), nullptr);
        // The error is freed even on success; its text reaches why only when the store failed.
        const QString text = takeError(error);
        if (!ok)
            *why = text;
        return ok;
    }

    std::optional<QString> lookup(const Key &key) override
    {
        const Api &a = api();
        if (!a.ok)
            return std::nullopt;
        const Attributes at(key);
        GError *error = nullptr;
        gchar *found = a.lookup(schema(), nullptr, &error, "host", at.host.constData(), "port", at.port.constData(),
                                "database", at.database.constData(), "user", at.user.constData(), nullptr);
        takeError(error);
        // No matching entry and a failed lookup both end here as nullopt, and the error text is
        // dropped.
        if (!found)
            return std::nullopt;
        const QString password = QString::fromUtf8(found);
        // The password is copied into the QString first and then freed with libsecret's own
        // function.
        a.freePassword(found);
        return password;
    }

    void remove(const Key &key) override
    {
        const Api &a = api();
        if (!a.ok)
            return;
        const Attributes at(key);
        GError *error = nullptr;
        // A failure and an entry that does not exist both end quietly, since remove gives its
        // caller no result.
        a.clear(schema(), nullptr, &error, "host", at.host.constData(), "port", at.port.constData(), "database",
                at.database.constData(), "user", at.user.constData(), nullptr);
        takeError(error);
    }
};

// When non-null, backend() returns this object instead of the real one. setBackend only stores the
// pointer, so the caller keeps ownership and must reset it to nullptr before destroying the
// object.
Backend *g_override = nullptr;

} // namespace

Backend &backend()
{
    // A function-local static, so there is one real backend, built on the first call.
    static Libsecret real;
    return g_override ? *g_override : real;
}

void setBackend(Backend *b)
{
    g_override = b;
}

} // namespace SecretStore
