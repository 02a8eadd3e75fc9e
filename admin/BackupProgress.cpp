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

// The box over one piece of work, made once it has taken a moment. No
// 取消: a backup cut short on closing would leave no copy at all, and a
// restore is one transaction the tool finishes either way.
class Box
{
public:
    Box(const QString &label, const QString &title, QWidget *parent) : m_label(label), m_title(title), m_parent(parent)
    {
        m_clock.start();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Box() { QApplication::restoreOverrideCursor(); }
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;

    BackupStore::Progress progress()
    {
        return [this](qint64 done, qint64 total) { tell(done, total); };
    }

private:
    void tell(qint64 done, qint64 total)
    {
        if (!m_box) {
            if (m_clock.elapsed() < g_delayMs)
                return;
            m_box = std::make_unique<QProgressDialog>(m_label, QString(), 0, 100, m_parent);
            m_box->setObjectName(QStringLiteral("dlgBackupProgress"));
            m_box->setWindowTitle(m_title);
            m_box->setWindowModality(Qt::ApplicationModal);
            m_box->setMinimumDuration(0);
            m_box->setAutoClose(false);
            m_box->setAutoReset(false);
            m_box->setMinimumWidth(320);
            m_box->show();
        }
        // Without a measure (a server tool at work) the bar just moves.
        if (total > 0)
            m_box->setValue(int(done * 100 / total));
        else if (m_box->maximum() != 0)
            m_box->setRange(0, 0);
        // The box is application-modal: input goes nowhere else meanwhile.
        QApplication::processEvents();
    }

    QString m_label;
    QString m_title;
    QWidget *m_parent;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_box;
};

} // namespace

void setDelayMs(int ms) { g_delayMs = ms; }

BackupStore::BackupResult backup(const QString &folder, QWidget *parent)
{
    Box box(QStringLiteral("正在备份数据…"), QStringLiteral("备份数据"), parent);
    return BackupStore::backup(folder, box.progress());
}

BackupStore::RestoreResult restore(const QString &source, const QString &folder, QWidget *parent)
{
    Box box(QStringLiteral("正在恢复数据…"), QStringLiteral("还原数据"), parent);
    return BackupStore::restore(source, folder, box.progress());
}

} // namespace BackupProgress
