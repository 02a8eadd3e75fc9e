#pragma once
#include "ReportModel.h"

#include <QByteArray>
#include <QStringList>

// Reading and writing .fr3 template files. The reader takes no DTD (so no
// entity of any kind is expanded or fetched) and interprets no script:
// script text and event names are kept as inert attributes.
namespace Report::Fr3
{

// Beyond these a file is no template a person made: reading stops with an
// error instead of freezing the preview or the designer on it.
constexpr int MaxObjects = 3000;       // elements below the report
constexpr double MinPaperMm = 10;      // paper sides are brought into this range
constexpr double MaxPaperMm = 2000;

struct LoadResult {
    std::unique_ptr<Document> document; // null on failure
    QString error;                      // user-facing, names the file when loaded from one
    QStringList warnings;               // what was adjusted to make the file usable
    bool ok() const { return document != nullptr; }
};

LoadResult read(const QByteArray &data);
LoadResult loadFile(const QString &path);

QByteArray write(const Document &doc);
bool saveFile(const Document &doc, const QString &path, QString *error);

// One node with its children as an XML fragment, and back: the designer's
// undo steps keep these snapshots rather than pointers into the tree.
QByteArray writeNode(const Node &node);
std::unique_ptr<Node> readNode(const QByteArray &data, QString *error = nullptr);

} // namespace Report::Fr3
