/*
 * Lets an administrator replace the database with a chosen backup file. imgSelectClick fills the
 * path field from a file chooser that starts in BackupFolder. btnRestoreClick checks the user is
 * admin, asks for confirmation, then checks the path. It restores through BackupProgress::restore
 * and on success emits restored for the owner to end the program.
 */
#include "ufrmDatabaseRestore.h"

#include "ADOHelper.h"
#include "BackupProgress.h"
#include "BackupStore.h"
#include "GlobalHelper.h"
#include "LanguageHelper.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

TfrmDatabaseRestore::TfrmDatabaseRestore(QWidget *parent)
    : BackupWindowBase(QStringLiteral("还原数据"),
                       QStringLiteral("还原数据是指在当前数据意外损坏时，可以使用原先备份的数据进行还原，\r\n"
                                      "在每次关闭软件时会自动备份一次数据！\r\n\r\n"
                                      "注意：还原数据会将当前软件中所有的数据恢复到备份时的状态！请谨慎操作！"),
                       QStringLiteral("还原文件"), QStringLiteral("btnRestore"), QStringLiteral("还原"), parent)
{
    setObjectName(QStringLiteral("TfrmDatabaseRestore"));
    // The default chooser opens in BackupFolder and filters for .bak files; setFileChooser can
    // replace it.
    m_chooseFile = [](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("选择备份文件"), GlobalHelper::BackupFolder,
                                            QStringLiteral("备份文件 (*.bak);;所有文件 (*)"));
    };
    LanguageHelper::TranslateForm(this);
}

void TfrmDatabaseRestore::imgSelectClick()
{
    const QString chosen = m_chooseFile ? m_chooseFile(this) : QString();
    // A cancelled or null chooser leaves the current path as it is.
    if (!chosen.isEmpty())
        m_edtPath->setText(QDir::toNativeSeparators(chosen));
}

void TfrmDatabaseRestore::btnRestoreClick()
{
    // Checked here, not only by the menu, since the window can be reached
    // however it was opened.
    if (!GlobalHelper::IsAdmin()) {
        showStatus(stamped(QStringLiteral("只有管理员才能还原数据")));
        return;
    }
    // Confirmation comes before the path check, so an empty path is reported only after the user
    // agrees.
    if (!ADOHelper::ShowConfirmBox(QStringLiteral("还原数据会将当前软件中所有的数据恢复到备份时的状态，且不能恢复！\r\r"
                                                  "先【是】执行操作，选【否】取消操作")))
        return;
    // The field shows native separators, which are turned back into Qt form before the check.
    const QString path = QDir::fromNativeSeparators(m_edtPath->text().trimmed());
    // An empty path, a missing file or a directory all give the same prompt to choose a file.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        showStatus(stamped(QStringLiteral("请选择备份文件进行还原")));
        return;
    }
    // BackupFolder is passed along with the chosen file.
    const BackupStore::RestoreResult r = BackupProgress::restore(path, GlobalHelper::BackupFolder, this);
    if (!r.ok) {
        // The headline stays fixed and r.error carries the detail.
        showStatus(QStringLiteral("提示：还原数据失败！"), r.error);
        return;
    }
    ADOHelper::ShowHintBox(QStringLiteral("提示：还原数据成功，请重新运行程序！"));
    // Emitted only after the hint box is dismissed, because that box is shown first.
    emit restored();
}
