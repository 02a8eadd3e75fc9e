#include "CustomerStore.h"

CustomerStore::CustomerStore()
    : TableStore(QStringLiteral("tb_Customer"),
                 {QStringLiteral("Code"), QStringLiteral("CustomerName"), QStringLiteral("CustomerRealName"),
                  QStringLiteral("CustomerPhone"), QStringLiteral("CustomerAddress")},
                 Name)
{
}
