#include "LongQuery.h"

#include "Database.h"

#include <QApplication>
#include <QProgressDialog>
#include <QSqlDriver>

#include <sqlite3.h>

namespace {
LongQuery *g_active = nullptr;
int g_delayMs = 1000;
// SQLite calls back after this many virtual machine steps: a few milliseconds.
constexpr int StepsPerCall = 20000;
} // namespace

LongQuery::LongQuery(const QString &label, QWidget *parent) : m_label(label), m_parent(parent)
{
    m_clock.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QVariant h = Database::connection().driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
        m_handle = *static_cast<void *const *>(h.data());
        sqlite3_progress_handler(static_cast<sqlite3 *>(m_handle), StepsPerCall, &LongQuery::onProgress, this);
    }
    g_active = this;
}

LongQuery::~LongQuery()
{
    if (m_handle)
        sqlite3_progress_handler(static_cast<sqlite3 *>(m_handle), 0, nullptr, nullptr);
    if (g_active == this)
        g_active = nullptr;
    delete m_dialog;
    QApplication::restoreOverrideCursor();
}

bool LongQuery::cancelling() { return g_active && g_active->m_cancelled; }

void LongQuery::setDelayMs(int ms) { g_delayMs = ms; }

int LongQuery::onProgress(void *self)
{
    auto *q = static_cast<LongQuery *>(self);
    if (q->m_cancelled)
        return 1;
    if (!q->m_dialog) {
        if (q->m_clock.elapsed() < g_delayMs)
            return 0;
        q->m_dialog = new QProgressDialog(q->m_label, QStringLiteral("取消"), 0, 0, q->m_parent);
        q->m_dialog->setObjectName(QStringLiteral("dlgLongQuery"));
        q->m_dialog->setWindowTitle(QStringLiteral("请稍候"));
        q->m_dialog->setWindowModality(Qt::ApplicationModal);
        q->m_dialog->setMinimumDuration(0);
        q->m_dialog->show();
    }
    // The box is application-modal, so only its own button can take input.
    QApplication::processEvents();
    if (q->m_dialog->wasCanceled())
        q->m_cancelled = true;
    return q->m_cancelled ? 1 : 0;
}
