#pragma once
#include <QString>

#include <optional>

// The desktop's secret store (the Secret Service of GNOME Keyring, KWallet
// and others, through libsecret) for the server password. When none is
// running the password stays in the settings file, and the 数据库连接 window
// says so. libsecret is loaded on first use, so a run that never touches the
// server maps nothing of it.
namespace SecretStore
{

// One password, found by the server it opens.
struct Key {
    QString host;
    int port = 0;
    QString database;
    QString user;
    bool operator==(const Key &) const = default;
};

class Backend
{
public:
    virtual ~Backend() = default;
    // A secret service answers now.
    virtual bool available() = 0;
    virtual bool store(const Key &key, const QString &password, QString *error) = 0;
    // nullopt when there is none (or the service could not be asked).
    virtual std::optional<QString> lookup(const Key &key) = 0;
    virtual void remove(const Key &key) = 0;
};

// The backend in use: libsecret unless a test set another (nullptr restores it).
Backend &backend();
void setBackend(Backend *b);

} // namespace SecretStore
