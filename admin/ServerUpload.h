#pragma once
#include "ServerSettings.h"

#include <functional>
#include <QString>

// Moves a shop onto the server: copies this PC's Data.db into an empty
// server database in one transaction, then checks that every table holds as
// many rows as the file. A server database that already holds data is
// refused, so two PCs cannot upload over each other.
namespace ServerUpload
{

struct Result {
    bool ok = false;
    QString error;   // plain words; nothing was changed on the server
    QString summary; // "已上传：送货单 12 张 …"
};

// progress(done, total) is called between batches of rows.
Result upload(const QString &sqliteFile, const ServerSettings::Connection &c,
              const std::function<void(qint64, qint64)> &progress = {});

} // namespace ServerUpload
