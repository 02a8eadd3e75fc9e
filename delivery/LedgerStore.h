#pragma once
#include "Money.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What customers paid (tb_Receipt) and what they owe: receipts, statements
// and balances. A balance is every delivery minus every receipt; amounts are
// integer cents. Every change is one transaction.
namespace LedgerStore
{

// 收款方式
QStringList methods();

struct Receipt {
    qlonglong id = 0;
    QDateTime date;
    QString customer;
    Money amount;
    QString method;
    QString remark;
    QString createRealName; // entered by; set by AddReceipt from the logged-in user
};

struct Result {
    bool ok = false;
    qlonglong id = 0;
    QString message; // why it failed, for the status line or a message box
};

// Any user records a payment; the entering user is the logged-in one.
Result AddReceipt(const Receipt &r);
// Administrators only; the entering user stays as recorded.
Result UpdateReceipt(const Receipt &r);
Result DeleteReceipt(qlonglong id);
std::optional<Receipt> LoadReceipt(qlonglong id);

inline const QString AdminOnlyEdit = QStringLiteral("只有管理员才能修改收款记录！");
inline const QString AdminOnlyDelete = QStringLiteral("只有管理员才能删除收款记录！");

struct ReceiptFilter {
    bool useDate = false;
    QDate begin, end; // whole days, both included
    QString customer; // empty for all
};

// Receipts newest first as grid rows: 序号, ID, 收款日期, 客户名称, 金额,
// 收款方式, 备注, 经办人. False after the error box.
bool ListReceipts(const ReceiptFilter &f, std::vector<QString> *cells, int *count, Money *total);
inline constexpr int ReceiptColumns = 8;

struct StatementLine {
    enum Kind { Delivery, Payment };
    Kind kind = Delivery;
    // As stored, "yyyy-MM-dd HH:mm:ss": it sorts as the time does, and a
    // statement of thousands of lines needs no date objects.
    QString when;
    QString number;  // delivery number, or the receipt's method
    Money delivered; // amount of a note
    Money received;  // amount of a receipt
    Money balance;   // after this line
    QString remark;
    // The note's lines as "名称 单位 数量 × 单价 = 金额" when asked for.
    QStringList details;
};

struct Statement {
    QString customer;
    QDate first, last; // whole days, both included
    Money opening;     // before first
    Money delivered, received;
    Money closing;
    int notes = 0, receipts = 0;
    QList<StatementLine> lines; // date order; on the same moment notes first
};

// The customer's statement for [first, last + 1 day). False with the reason
// in *error.
bool BuildStatement(const QString &customer, const QDate &first, const QDate &last, bool withDetails, Statement *out,
                    QString *error);

// Current balance of every customer with a note or a receipt, by name in
// lower case.
QHash<QString, Money> Balances(QString *error);

} // namespace LedgerStore
