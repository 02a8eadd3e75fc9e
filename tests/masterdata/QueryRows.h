#pragma once
#include "ADOHelper.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// Every row of the query as "value|value|…", for comparing table contents.
inline QStringList QueryRows(const QString &sql)
{
    QStringList out;
    QSqlQuery q;
    if (ADOHelper::GetQuery(q, sql))
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i).toString();
            out << r.join(QLatin1Char('|'));
        }
    return out;
}
