#include "DeliveryListModel.h"

#include "ADOHelper.h"
#include "DeliveryPeriod.h"
#include "GridModel.h"
#include "SchemaServer.h"
#include "ServerDatabase.h"
#include "LongQuery.h"
#include "DeliveryNote.h"
#include "LanguageHelper.h"
#include "Money.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <QVariant>

namespace {

// The note ID, then the columns of a Row.
const QString RowQuery = QStringLiteral("SELECT ID, DeliveryNO, DeliveryDate, TotalMoney, CustomerName, "
                                        "CustomerRealName, CustomerPhone, CustomerAddress, Remark, CreateRealName, "
                                        "NoteKind FROM tb_DeliveryMain");

} // namespace

DeliveryListModel::DeliveryListModel(QObject *parent) : QAbstractTableModel(parent) {}

QStringList DeliveryListModel::headers()
{
    return {QStringLiteral("序号"),     QStringLiteral("送货单号"), QStringLiteral("送货日期"),
            QStringLiteral("总金额"),   QStringLiteral("客户名称"), QStringLiteral("联 系 人"),
            QStringLiteral("客户电话"), QStringLiteral("送货地址"), QStringLiteral("送货单备注"),
            QStringLiteral("制单人员"), QStringLiteral("单据类型")};
}

bool DeliveryListModel::reload(int filter, int kind)
{
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    m_pageKeys.clear();
    m_count = 0;
    // The period is fixed here, so pages read after midnight still belong
    // to the list whose count the caption shows.
    m_params.clear();
    m_bounds = DeliveryPeriod::bounds(filter, kind);
    // Worded once per reading, not for every cell painted.
    m_kindNames = {LanguageHelper::Text(noteKindName(NoteKind::Delivery)),
                   LanguageHelper::Text(noteKindName(NoteKind::Return))};
    m_where = DeliveryPeriod::condition(m_bounds, &m_params);
    m_failed = false;
    m_failurePending = false;
    QSqlQuery q;
    // Counted in one statement with the highest ID, so what a delete made
    // from this list takes is exactly what was counted. All notes on the
    // server: the number kept beside them, not a count.
    const bool kept = DeliveryPeriod::isEverything(m_bounds) && Database::isServer();
    const bool ok =
        kept ? ADOHelper::GetQuery(q, QStringLiteral("SELECT Notes, (SELECT MAX(ID) FROM tb_DeliveryMain) "
                                                     "FROM tb_NoteCount WHERE ID = 1"))
             : ADOHelper::GetQuery(q, QStringLiteral("SELECT COUNT(*), MAX(ID) FROM tb_DeliveryMain") + m_where,
                                   m_params);
    m_bounds.bounded = true;
    m_bounds.upToId = 0;
    const bool counted = ok && q.next();
    if (counted) {
        m_count = q.value(0).toInt();
        m_bounds.upToId = q.value(1).toLongLong();
    }
    m_failed = !ok;
    // All notes: the highest ID just read is already the newest of any period.
    if (counted && DeliveryPeriod::isEverything(m_bounds))
        m_newestId = m_latestSeen = m_bounds.upToId;
    else if (ok)
        readNewestId();
    endResetModel();
    emit reloaded(m_count);
    return ok;
}

const QVector<DeliveryListModel::Row> *DeliveryListModel::page(int pageIndex) const
{
    auto it = m_pages.find(pageIndex);
    if (it != m_pages.end()) {
        m_recent.removeOne(pageIndex);
        m_recent.append(pageIndex);
        return &it.value();
    }
    QVector<Row> rows = readPage(pageIndex);
    if (m_recent.size() >= MaxCachedPages)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(pageIndex);
    return &m_pages.insert(pageIndex, std::move(rows)).value();
}

void DeliveryListModel::noteStored(bool added)
{
    // A day or a month is counted through the date index, which reads only
    // the period; all notes would be counted in full, and a stored note
    // changes that count by exactly the one note added.
    if (!DeliveryPeriod::isEverything(m_bounds)) {
        reload(m_bounds.filter, m_bounds.kind);
        return;
    }
    if (added) {
        if (insertNewest())
            emit reloaded(m_count);
        else
            reload(m_bounds.filter);
        return;
    }
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    m_pageKeys.clear();
    readNewestId(); // the changed note was stored again under a new ID
    // All notes, so the newest of any period is the list's highest ID too.
    m_bounds.upToId = qMax(m_bounds.upToId, m_latestSeen);
    endResetModel();
    emit reloaded(m_count);
}

void DeliveryListModel::readNewestId()
{
    m_newestId = 0;
    m_latestSeen = 0;
    QSqlQuery q;
    if (ADOHelper::GetQuery(q, QStringLiteral("SELECT MAX(ID) FROM tb_DeliveryMain")) && q.next())
        m_latestSeen = q.value(0).toLongLong();
    // Only "全部单据" takes an added note in without counting again.
    if (DeliveryPeriod::isEverything(m_bounds))
        m_newestId = m_latestSeen;
}

bool DeliveryListModel::outdated() const
{
    QSqlQuery q;
    QSqlError error;
    if (!LongQuery::select(q, QStringLiteral("SELECT MAX(ID) FROM tb_DeliveryMain"), {}, &error) || !q.next())
        return false;
    return q.value(0).toLongLong() != m_latestSeen;
}

void DeliveryListModel::emptyAfterFailure()
{
    m_failurePending = false;
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    m_pageKeys.clear();
    m_count = 0;
    m_failed = true;
    endResetModel();
    emit reloaded(m_count);
    emit pageReadFailed();
}

// The list is newest first, so an added note is row 0 and every other row
// moves down by one: no page read before can be used as it stands except
// the first, which takes the note in front. Nothing is reset, so a view
// keeps its place and selection. Notes another PC (or another program)
// stored meanwhile are counted by their IDs above the newest one seen, a
// range of the key, instead of counting every note again. False, with
// nothing changed, when the newest note is not newer than what was seen.
bool DeliveryListModel::insertNewest()
{
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q, RowQuery + QStringLiteral(" ORDER BY ID DESC LIMIT 2")) || !q.next())
        return false;
    const qint64 id = q.value(0).toLongLong();
    Row newest = readRow(q);
    if (id <= m_newestId)
        return false;
    const bool alone = q.next() ? q.value(0).toLongLong() == m_newestId : m_newestId == 0;
    int added = 1;
    if (!alone) {
        QSqlQuery c;
        if (!ADOHelper::GetQuery(c, QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain WHERE ID > ? AND ID <= ?"),
                                 {m_newestId, id}) ||
            !c.next() || c.value(0).toInt() < 1)
            return false;
        added = c.value(0).toInt();
    }
    beginInsertRows(QModelIndex(), 0, added - 1);
    m_count += added;
    m_newestId = id;
    m_latestSeen = id;
    m_bounds.upToId = id;
    QVector<Row> first;
    if (alone && m_pages.contains(0)) {
        first = m_pages.take(0);
        first.prepend(std::move(newest));
        if (first.size() > PageSize)
            first.removeLast();
    }
    m_pages.clear();
    m_recent.clear();
    // The first page's last ID is not kept per row; pages below are found
    // from the top again, through the ID index.
    m_pageKeys.clear();
    if (!first.isEmpty()) {
        m_pages.insert(0, std::move(first));
        m_recent.append(0);
    }
    endInsertRows();
    return true;
}

DeliveryListModel::Row DeliveryListModel::readRow(const QSqlQuery &q)
{
    Row r;
    for (int c = 0; c < int(r.size()); ++c)
        r[c] = q.value(c + 1).toString();
    // Totals are stored with two decimals; show them that way.
    r[2] = Money::parse(r[2]).value_or(Money()).toText();
    return r;
}

QVector<DeliveryListModel::Row> DeliveryListModel::readPage(int pageIndex) const
{
    const int first = pageIndex * PageSize;
    const int size = qBound(0, m_count - first, int(PageSize));
    if (size <= 0)
        return {};

    // Start from whichever known place lies nearest in rows: the top, the
    // bottom, or a page read before, and skip only the rows in between.
    enum class From { Top, Bottom, PageAbove, PageBelow };
    From from = From::Top;
    qint64 skip = first;
    qint64 key = 0;
    const qint64 belowPage = qMax(0, m_count - first - size);
    if (belowPage < skip) {
        from = From::Bottom;
        skip = belowPage;
    }
    for (auto it = m_pageKeys.cbegin(); it != m_pageKeys.cend(); ++it) {
        const int p = it.key();
        if (p < pageIndex && qint64(pageIndex - p - 1) * PageSize < skip) {
            from = From::PageAbove;
            skip = qint64(pageIndex - p - 1) * PageSize;
            key = it->last;
        } else if (p > pageIndex && qint64(p - pageIndex - 1) * PageSize < skip) {
            from = From::PageBelow;
            skip = qint64(p - pageIndex - 1) * PageSize;
            key = it->first;
        }
    }

    const bool upwards = from == From::Bottom || from == From::PageBelow;
    QString where = m_where;
    QVariantList params = m_params;
    auto addKey = [&](const char *cond, qint64 value) {
        where += where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        where += QLatin1String(cond);
        params << value;
    };
    if (from == From::PageAbove || from == From::PageBelow)
        addKey(upwards ? "ID > ?" : "ID < ?", key);
    const QString order = upwards ? QStringLiteral(" ORDER BY ID ASC") : QStringLiteral(" ORDER BY ID DESC");
    if (skip > 0) {
        // Count the skipped rows off the ID index alone, then read the page
        // from the ID found: whole rows are read only for the page itself.
        QSqlQuery k;
        QVariantList keyParams = params;
        keyParams << skip;
        if (!ADOHelper::GetQuery(k, QStringLiteral("SELECT ID FROM tb_DeliveryMain") + where + order
                                        + QStringLiteral(" LIMIT 1 OFFSET ?"),
                                 keyParams)
            || !k.next())
            return {};
        where = m_where;
        params = m_params;
        addKey(upwards ? "ID >= ?" : "ID <= ?", k.value(0).toLongLong());
    }
    params << size;
    QSqlQuery q;
    QVector<Row> rows;
    rows.reserve(size);
    QList<qint64> ids;
    if (ADOHelper::GetQuery(q,
                            RowQuery + where + order + QStringLiteral(" LIMIT ?"),
                            params)) {
        while (q.next()) {
            ids << q.value(0).toLongLong();
            rows.append(readRow(q));
        }
    } else if (!m_failurePending) {
        // Rows cannot be taken away while the view paints them; the list
        // is emptied right after, and says why.
        m_failurePending = true;
        QMetaObject::invokeMethod(const_cast<DeliveryListModel *>(this), &DeliveryListModel::emptyAfterFailure,
                                  Qt::QueuedConnection);
    }
    if (upwards) {
        std::reverse(rows.begin(), rows.end());
        std::reverse(ids.begin(), ids.end());
    }
    // Only a whole page marks where its neighbours start.
    if (rows.size() == size)
        m_pageKeys.insert(pageIndex, PageKeys{ids.first(), ids.last()});
    return rows;
}

QString DeliveryListModel::deliveryNo(int row) const
{
    if (row < 0 || row >= m_count)
        return QString();
    return data(index(row, DeliveryNO)).toString();
}

int DeliveryListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_count; }
int DeliveryListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant DeliveryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return QVariant();
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case TotalMoney: return int(Qt::AlignRight | Qt::AlignVCenter);
        case CustomerName:
        case CustomerPhone:
        case CreateRealName: return int(Qt::AlignLeft | Qt::AlignVCenter);
        default: return int(Qt::AlignCenter);
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return QVariant();
    if (index.column() == No)
        return QString::number(index.row() + 1);
    const QVector<Row> *rows = page(index.row() / PageSize);
    const int at = index.row() % PageSize;
    if (at >= rows->size())
        return QVariant();
    const QVariant &v = (*rows)[at][index.column() - 1];
    if (index.column() == Kind)
        return m_kindNames.value(v.toString() == QLatin1String("1") ? 1 : 0);
    // On screen a total reads as it does in print (11,140.00); what is
    // edited or copied stays the plain number the page was read with.
    if (index.column() == TotalMoney && role != Qt::EditRole)
        return GridModel::groupedNumber(v.toString());
    return v;
}

QVariant DeliveryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole))
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool DeliveryListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}
