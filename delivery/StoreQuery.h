#pragma once
#include "ADOHelper.h"

#include <QSqlError>
#include <QSqlQuery>

// For stores that run their own statements inside a transaction: prepares,
// binds and runs; false with the engine's reason in *error.
inline bool RunStoreQuery(QSqlQuery &q, const QString &sql, const QVariantList &params, QString *error)
{
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return false;
    }
    ADOHelper::BindValues(q, params);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}
