#pragma once
#include <QObject>
#include <QString>

// Tells open windows that the rows of a master-data table changed in another
// window (a customer added in 客户信息, products imported), so what they
// offer for completion is current without a refresh by hand.
class DataNotifier : public QObject
{
    Q_OBJECT
public:
    static DataNotifier *instance();
    // Emits tableChanged(table).
    static void changed(const QString &table) { emit instance()->tableChanged(table); }

signals:
    void tableChanged(const QString &table);

private:
    DataNotifier() = default;
};
