#pragma once
#include <QDateTime>

// The one source of "now", so tests can pin the date at month ends.
namespace Clock {
QDateTime now();
QDate today();
void setFixed(const QDateTime &t);   // invalid time = follow the real clock
}
