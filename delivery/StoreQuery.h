#pragma once
#include "ADOHelper.h"

#include <QSqlError>
#include <QSqlQuery>

// For stores that run their own statements inside a transaction: prepares,
// binds and runs; false with the engine's reason in *error.
inline bool RunStoreQuery(QSqlQuery &q, const QString &sql, const QVariantList &params, QString *error)
{
    QSqlError e;
    if (ADOHelper::RunPrepared(q, sql, params, &e))
        return true;
    *error = e.text();
    return false;
}
