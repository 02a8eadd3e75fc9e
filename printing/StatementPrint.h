#pragma once
#include "LedgerStore.h"
#include "report/PreparedReport.h"

#include <QString>

#include <optional>

class QWidget;
class TfrmPreview;

// Prints a customer statement through the shipped statement template
// (Template/对账单/客户对账单.fr3) with the same report engine, preview and
// PDF export as the notes. The shop's title, logo and bottom remark come
// from the print settings.
namespace StatementPrint
{

QString templatePath();

// The three datasets: frxDsMain one row (customer, period, balances and
// totals, closing balance in capital words), frxDsDetail one row per line
// with the opening balance first, frxDsSetting the print settings.
std::optional<Report::PreparedReport> prepare(const LedgerStore::Statement &s);

// "对账单_<customer>_<yyyyMMdd>-<yyyyMMdd>"
QString documentName(const LedgerStore::Statement &s);

// The statement's notes counted apart, for its summary: "3 张", or with
// returns "送货 3 张，退货 1 张"; worded through the language file when
// translated (the screen), as built in otherwise (paper).
int returnCount(const LedgerStore::Statement &s);
QString noteCountText(const LedgerStore::Statement &s, bool translated);

// A non-modal preview; nullptr after an error box.
TfrmPreview *preview(const LedgerStore::Statement &s, QWidget *parent = nullptr);

} // namespace StatementPrint
