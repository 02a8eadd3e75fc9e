#pragma once
#include "ADOHelper.h"

#include <QSqlQuery>
#include <QVariant>

// The first value of the query's first row; invalid when there is none.
inline QVariant QueryScalar(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q, sql, params) || !q.next())
        return QVariant();
    return q.value(0);
}
