#pragma once
#include "report/PreparedReport.h"

#include <QStringList>

namespace Report
{

// Printed objects that cover one another on a laid-out page: a text or
// picture box whose area runs into another's. Lines, frames, shapes and
// empty text boxes are backgrounds and never count; boxes that only touch
// (table cells sharing a rule) do not either. One message per pair,
// naming both objects.
QStringList overlappingBoxes(const PreparedPage &page);

} // namespace Report
