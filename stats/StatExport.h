#pragma once
#include <QDate>
#include <QString>

class ListGrid;
class QWidget;

namespace StatExport
{

// "<caption>(统计时间yyyy年MM月dd日)", with characters no file name may hold
// replaced, so a reworded caption cannot point the file elsewhere.
QString proposedName(const QString &caption, const QDate &today);

// The save dialog for a workbook, proposing baseName.xlsx in the documents
// folder; empty when cancelled.
QString askFileName(QWidget *window, const QString &baseName);

// Asks where to save (the window's caption and today proposed), writes the
// list there and says "导出成功！"; a failure is shown with its reason and
// no success box. False when cancelled or failed.
bool exportList(QWidget *window, const ListGrid *grid);

} // namespace StatExport
