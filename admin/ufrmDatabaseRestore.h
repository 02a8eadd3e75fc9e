#pragma once
#include "BackupWindowBase.h"

#include <functional>

// "还原数据": an administrator puts a backup file back in place of the
// database. The program has to be restarted afterwards.
class TfrmDatabaseRestore : public BackupWindowBase
{
    Q_OBJECT
public:
    explicit TfrmDatabaseRestore(QWidget *parent = nullptr);

    void setFileChooser(std::function<QString(QWidget *)> chooser) { m_chooseFile = std::move(chooser); }

signals:
    // The database was replaced; the owner ends the program without backing up.
    void restored();

protected:
    void imgSelectClick() override;
    void actionClick() override { btnRestoreClick(); }

private:
    void btnRestoreClick();

    std::function<QString(QWidget *)> m_chooseFile;
};
