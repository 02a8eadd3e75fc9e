#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

class QComboBox;

// A small fixed set of stored notes around the edges that matter to the
// statistics: midnight at a month's end and start, a customer with a quote
// and LIKE wildcards, and one product delivered in three units.
//
//   no      date                  customer            creator  lines (product unit qty × price)
//   A001    2026-02-28 23:59:59   甲五金               admin    螺丝 个 10×1.50, 螺丝 箱 2×100
//   A%02    2026-03-01 00:00:00   O'Brien 100%_商行    李会计    水管 米 3×12.35, 螺丝 个 5×1.50
//   A003    2026-03-31 23:59:59   甲五金               李会计    螺丝 公斤 2.5×8
//   A004    2026-04-01 00:00:00   乙建材               admin    水管 米 1×12.35
//   AX05    2026-03-15 12:00:00   O'Brien 100X商行     admin    阀门 个 1×3
namespace StatFixture
{

bool store(QString *error);
// Stores one note with the given lines ("product|unit|qty|price").
bool addNote(const QString &no, const QDateTime &when, const QString &customer, const QString &creator,
             const QStringList &lines, QString *error);

// Chooses an item of a drop-down list with the keyboard, as a user would.
void chooseItem(QComboBox *combo, const QString &text);

// Answers the save dialog that an export opens with the given path;
// *proposed (when given) receives the file the dialog proposed.
void answerSaveDialog(const QString &path, QString *proposed = nullptr);

} // namespace StatFixture
