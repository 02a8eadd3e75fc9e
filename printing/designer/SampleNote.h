#pragma once
#include "report/DataSet.h"

#include <QList>
#include <QStringList>

// The note the designer previews with, and the fields a template can use.
namespace Designer::SampleNote
{

inline const QString MainName = QStringLiteral("frxDsMain");
inline const QString DetailName = QStringLiteral("frxDsDetail");
inline const QString SettingName = QStringLiteral("frxDsSetting");

// Columns of the three print datasets, as the tables hold them.
QStringList fields(const QString &dataSet);

// The Chinese name of a field (客户名称 for CustomerName); empty when unknown.
QString caption(const QString &dataSet, const QString &field);

// A made-up note of `lines` lines under the real print settings row (a
// stand-in row when the database has none).
QList<Report::DataSet> dataSets(int lines = 3);

} // namespace Designer::SampleNote
