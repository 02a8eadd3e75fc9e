/*
 * Backs up the database from an admin window that shows the global BackupFolder in a read-only
 * field. imgSelectClick changes that folder and also writes it to the ini file. BackupDatabase
 * runs BackupProgress::backup into the current folder and puts the outcome in the status area. The
 * main window can call BackupDatabase directly.
 */
#include "ufrmDatabaseBackup.h"

#include "BackupProgress.h"
#include "ConfigKeys.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LanguageHelper.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

TfrmDatabaseBackup::TfrmDatabaseBackup(QWidget *parent)
    : BackupWindowBase(QStringLiteral("备份数据"),
                       QStringLiteral("备份数据是将数据生成另一个文件存放，在当前数据意外损坏时，\r\n"
                                      "可以将备份的数据恢复，备份数据可以将您的损失减少到最小。\r\n"
                                      "在每次关闭软件时会自动备份一次数据！"),
                       QStringLiteral("备份目录"), QStringLiteral("btnBackup"), QStringLiteral("备份"), parent)
{
    setObjectName(QStringLiteral("TfrmDatabaseBackup"));
    // The backup always goes to BackupFolder; the field only shows it.
    m_edtPath->setReadOnly(true);
    // The default chooser is the platform folder dialog; setFolderChooser can replace it.
    m_chooseFolder = [](QWidget *owner) {
        return QFileDialog::getExistingDirectory(owner, QStringLiteral("选择备份目录"));
    };
    LanguageHelper::TranslateForm(this);
}

void TfrmDatabaseBackup::showEvent(QShowEvent *event)
{
    // Read again on every show because BackupFolder is global and may have changed since the last
    // time.
    m_edtPath->setText(QDir::toNativeSeparators(GlobalHelper::BackupFolder));
    LanguageHelper::TranslateForm(this);
    BackupWindowBase::showEvent(event);
}

void TfrmDatabaseBackup::imgSelectClick()
{
    // A null chooser counts as a cancel, so the folder stays as it was.
    const QString chosen = m_chooseFolder ? m_chooseFolder(this) : QString();
    if (chosen.isEmpty())
        return;
    // The global is set first so any later backup in this run uses the new folder. The ini entry
    // keeps the choice for later runs.
    GlobalHelper::BackupFolder = chosen;
    m_edtPath->setText(QDir::toNativeSeparators(chosen));
    IniHelper::WriteIniString(QString::fromLatin1(ConfigKeys::Main), QStringLiteral("DatabaseBackupPath"), chosen);
}

BackupStore::BackupResult TfrmDatabaseBackup::BackupDatabase()
{
    const BackupStore::BackupResult r = BackupProgress::backup(GlobalHelper::BackupFolder, this);
    // When the backup fell back, r.error explains this above the path of the file actually
    // written.
    if (r.ok)
        showStatus(stamped(QStringLiteral("备份数据成功")),
                   r.fellBack ? r.error + QLatin1Char('\n') + QDir::toNativeSeparators(r.file)
                              : QDir::toNativeSeparators(r.file));
    else
        showStatus(stamped(QStringLiteral("备份数据失败")), r.error);
    // The result is returned so a caller such as the closing main window can act on it.
    return r;
}
