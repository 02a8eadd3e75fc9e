#pragma once
#include "MessageSink.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// Captures message boxes instead of showing them; confirm boxes take their
// answers from a queue (Yes when it is empty).
class CaptureSink : public MessageSink::Sink {
public:
    struct Message {
        MessageSink::Kind kind;
        QString caption;
        QString text;
    };
    QList<Message> messages;
    QList<bool> answers;

    bool show(MessageSink::Kind kind, const QString &caption, const QString &text) override;
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
    int count(MessageSink::Kind kind) const;
    void clear() { messages.clear(); }
};

// A fresh data folder (seeded, database open), captured message boxes and a
// fixed clock for one test; everything is undone when it goes away.
class TestEnv {
public:
    explicit TestEnv(bool openDatabase = true,
                     const QDateTime &now = QDateTime(QDate(2026, 3, 31), QTime(10, 0, 0)));
    ~TestEnv();

    QString dir() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    CaptureSink sink;

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_error;
};

// Logs in user "u" named 张会计 with the given rights ("管理员" or "普通用户").
void loginAs(const QString &power);

// The source tree, for shipped resources the tests read.
QString sourceDir();
