#pragma once
#include "BackupStore.h"
#include "BackupWindowBase.h"

#include <functional>

// "备份数据": shows the backup folder, lets the user choose another one and
// takes a backup on request; the main window also calls BackupDatabase when
// it closes.
class TfrmDatabaseBackup : public BackupWindowBase
{
    Q_OBJECT
public:
    explicit TfrmDatabaseBackup(QWidget *parent = nullptr);

    // Backs up into BackupFolder and reports in the status label.
    BackupStore::BackupResult BackupDatabase();

    // The folder chooser, replaceable so the choice can be driven without a
    // platform dialog.
    void setFolderChooser(std::function<QString(QWidget *)> chooser) { m_chooseFolder = std::move(chooser); }

protected:
    void showEvent(QShowEvent *event) override;
    void imgSelectClick() override;
    void actionClick() override { BackupDatabase(); }

private:
    std::function<QString(QWidget *)> m_chooseFolder;
};
