#include "BackupProgress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <memory>

namespace BackupProgress
{

namespace
{
int g_delayMs = 300;
} // namespace

void setDelayMs(int ms) { g_delayMs = ms; }

BackupStore::BackupResult backup(const QString &folder, QWidget *parent)
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> box;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BackupStore::BackupResult r = BackupStore::backup(folder, [&](qint64 done, qint64 total) {
        if (!box) {
            if (clock.elapsed() < g_delayMs)
                return;
            // No 取消: a backup cut short on closing would leave no copy at all.
            box = std::make_unique<QProgressDialog>(QStringLiteral("正在备份数据…"), QString(), 0, 100, parent);
            box->setObjectName(QStringLiteral("dlgBackupProgress"));
            box->setWindowTitle(QStringLiteral("备份数据"));
            box->setWindowModality(Qt::ApplicationModal);
            box->setMinimumDuration(0);
            box->setAutoClose(false);
            box->setAutoReset(false);
            box->setMinimumWidth(320);
            box->show();
        }
        box->setValue(total > 0 ? int(done * 100 / total) : 0);
        // The box is application-modal: input goes nowhere else meanwhile.
        QApplication::processEvents();
    });
    QApplication::restoreOverrideCursor();
    return r;
}

} // namespace BackupProgress
