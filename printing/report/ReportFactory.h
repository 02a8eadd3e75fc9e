#pragma once
#include "ReportModel.h"

#include <QStringList>

// The one place that maps element names to node types.
namespace Report::Factory
{

// nullptr for an element name this program does not know.
std::unique_ptr<Node> create(const QString &elementName);
QStringList knownElements();

} // namespace Report::Factory
