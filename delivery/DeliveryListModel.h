#pragma once
#include "DeliveryPeriod.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <array>

class QSqlQuery;

// The history list: stored notes of a period, newest first. Rows are read a
// page at a time as they come into view, so a shop's years of notes open as
// quickly as a day's and only the pages in use are held in memory.
class DeliveryListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { No, DeliveryNO, DeliveryDate, TotalMoney, CustomerName, CustomerRealName, CustomerPhone,
                  CustomerAddress, Remark, CreateRealName, Kind, ColumnCount };

    explicit DeliveryListModel(QObject *parent = nullptr);

    static QStringList headers();

    // Reads the count of the period (and kind, DeliveryPeriod::kindNames'
    // index less one) anew and drops every cached page.
    bool reload(int filter, int kind = DeliveryPeriod::AnyKind);
    // A note was just stored from the entry tab (added, or an existing one
    // changed): the count is kept without reading every note again. A note
    // added to "全部单据" goes in above the first row and into the first
    // page where that is held; otherwise the rows are read again. Notes
    // stored meanwhile by another PC make it count afresh.
    void noteStored(bool added);
    int filter() const { return m_bounds.filter; }
    int kind() const { return m_bounds.kind; }
    // The period the list was read for, as counted in noteCount().
    DeliveryPeriod::Bounds bounds() const { return m_bounds; }
    int noteCount() const { return m_count; }

    // The note number of a row, empty outside the list.
    QString deliveryNo(int row) const;

    // True when a note was stored or changed (on any PC) since the list was
    // read: a look at the newest ID through its index, no count. Quiet: a
    // failed look is no change.
    bool outdated() const;
    // True when a read of the list failed since the last reload (the list
    // then shows no rows rather than blank ones).
    bool readFailed() const { return m_failed; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Headings can be reworded by the language in use.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

    static constexpr int PageSize = 256;
    static constexpr int MaxCachedPages = 64;

signals:
    void reloaded(int count);
    // A page could not be read (the server out of reach): the list is
    // emptied; the view says so.
    void pageReadFailed();

private:
    using Row = std::array<QString, ColumnCount - 1>;
    const QVector<Row> *page(int pageIndex) const;
    QVector<Row> readPage(int pageIndex) const;
    static Row readRow(const QSqlQuery &q);
    void readNewestId();
    bool insertNewest();
    void emptyAfterFailure();

    QStringList m_headers = headers();
    QStringList m_kindNames;
    DeliveryPeriod::Bounds m_bounds;
    QString m_where;          // the period's condition, fixed at reload
    QVariantList m_params;
    int m_count = 0;
    qint64 m_newestId = 0; // of the newest note when the list was counted
    qint64 m_latestSeen = 0; // the newest ID of any period, for outdated()
    bool m_failed = false;
    mutable bool m_failurePending = false;
    mutable QHash<int, QVector<Row>> m_pages;
    mutable QList<int> m_recent;   // least recently used first
    // The first and last ID of every page read since the reload. Pages are
    // read by key from the nearest known page (or either end of the list),
    // so a jump to the end or a page beside one already seen costs what the
    // first page does; kept when a page's rows are dropped (a few bytes each).
    struct PageKeys {
        qint64 first = 0; // highest ID of the page
        qint64 last = 0;  // lowest ID of the page
    };
    mutable QMap<int, PageKeys> m_pageKeys;
};
