/*
 * Exports a statistics list to an Excel workbook. exportList proposes a file name from the window
 * caption and today's date, asks for a path in a save dialog, writes the grid there and reports
 * the result in a message box.
 */
#include "StatExport.h"

#include "ADOHelper.h"
#include "Clock.h"
#include "GlobalHelper.h"
#include "GridExport.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace StatExport
{

QString proposedName(const QString &caption, const QDate &today)
{
    return GlobalHelper::FileNameFrom(caption + QStringLiteral("(统计时间") +
                                      today.toString(QStringLiteral("yyyy年MM月dd日")) + QStringLiteral(")"));
}

QString askFileName(QWidget *window, const QString &baseName)
{
    // Starts in the documents folder, falling back to the home folder when the platform gives none
    // or the folder does not exist.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QFileDialog dlg(window, QStringLiteral("导出Excel"));
    dlg.setObjectName(QStringLiteral("dlgSaveExcel"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets .xlsx appended by the dialog.
    dlg.setDefaultSuffix(QStringLiteral("xlsx"));
    dlg.setNameFilter(QStringLiteral("Excel文件 (*.xlsx)"));
    dlg.setDirectory(folder);
    dlg.selectFile(baseName + QStringLiteral(".xlsx"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    // Surrounding blanks are trimmed from the chosen path.
    return dlg.selectedFiles().constFirst().trimmed();
}

bool exportList(QWidget *window, const ListGrid *grid)
{
    const QString file = askFileName(window, proposedName(window->windowTitle(), Clock::today()));
    if (file.isEmpty())
        return false;
    QString error;
    // A failure shows the error text from ExportGridToExcel and returns false without the success
    // box.
    if (!ExportGridToExcel(grid, file, &error)) {
        ADOHelper::ShowWarningBox(QStringLiteral("导出失败：") + error);
        return false;
    }
    ADOHelper::ShowDoneBox(QStringLiteral("导出成功！"));
    return true;
}

} // namespace StatExport
