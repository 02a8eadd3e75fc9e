#pragma once
#include "AppPaths.h"

#include <QFile>
#include <QString>
#include <QTest>

namespace NumberingFixture {

// Stands for a key that is not in the file at all.
inline const QString Missing = QStringLiteral("<missing>");

// Replaces Config.ini by one holding just the numbering keys given.
inline void writeNumbering(const QString &prefix, const QString &preDate, const QString &counter)
{
    QByteArray text = "[Main]\nLastLogin=admin\n";
    auto add = [&text](const char *key, const QString &v) {
        if (v != Missing)
            text += QByteArray(key) + '=' + v.toUtf8() + '\n';
    };
    add("DeliveryNOPreCustom", prefix);
    add("DeliveryNOPreDate", preDate);
    add("DeliveryNOBeginNum", counter);
    QFile f(AppPaths::configFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace NumberingFixture
