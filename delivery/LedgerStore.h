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
    // The name is no customer's (by the customer name rule): nothing was
    // stored; the window may ask and call again with addCustomer.
    bool unknownCustomer = false;
};

// A receipt belongs to a customer of the customer list, found by name (the
// customer name rule: "Ａｂｃ建材" is Abc建材) or code, and is stored under
// that customer's own spelling. An unknown name is refused unless
// addCustomer, which adds the customer in the same transaction.
// Any user records a payment; the entering user is the logged-in one.
Result AddReceipt(const Receipt &r, bool addCustomer = false);
// Administrators only; the entering user stays as recorded.
Result UpdateReceipt(const Receipt &r, bool addCustomer = false);
Result DeleteReceipt(qlonglong id);
std::optional<Receipt> LoadReceipt(qlonglong id);

inline const QString AdminOnlyEdit = QStringLiteral("只有管理员才能修改收款记录！");
inline const QString AdminOnlyDelete = QStringLiteral("只有管理员才能删除收款记录！");
// Money going back to a customer is no negative receipt; this says how to
// book it.
inline const QString NegativeReceipt = QStringLiteral(
    "收款金额不能是负数，收款记录没有保存。\n\n"
    "退给客户的钱请这样记账：\n"
    "· 客户退货：在开单页把单据切换为【退货】开一张退货单，客户的应收随之减少；\n"
    "· 把钱退还给客户：开一张送货单，商品名称写“退款”，数量 1，单价填退还的金额，客户的应收（或预收）随之调整。");

struct ReceiptFilter {
    bool useDate = false;
    QDate begin, end; // whole days, both included
    QString customer; // empty for all
};

// Receipts newest first as grid rows: 序号, ID, 收款日期, 客户名称, 金额,
// 收款方式, 备注, 经办人. False after the error box.
bool ListReceipts(const ReceiptFilter &f, std::vector<QString> *cells, int *count, Money *total);
inline constexpr int ReceiptColumns = 8;

// Receipts whose name is no customer's (stored before receipts were tied to
// the customer list), in the grid rows of ListReceipts. False after the box.
bool OrphanReceipts(std::vector<QString> *cells, int *count, Money *total);
// Administrators only: the receipts go to this customer of the list.
Result MoveReceipts(const QList<qlonglong> &ids, const QString &customer);

struct StatementLine {
    enum Kind { Delivery, Payment, Return };
    Kind kind = Delivery;
    bool isNote() const { return kind != Payment; }
    // "送货单", "退货单" or "收款", as the statement's type column shows it.
    QString kindText() const;
    // As stored, "yyyy-MM-dd HH:mm:ss": it sorts as the time does, and a
    // statement of thousands of lines needs no date objects.
    QString when;
    QString number;  // delivery number, or the receipt's method
    Money delivered; // amount of a note; below zero for a return
    Money received;  // amount of a receipt
    Money balance;   // after this line
    QString remark;
    // The note's lines as "名称 单位 数量 × 单价 = 金额" when asked for.
    QStringList details;
};

} // namespace LedgerStore

// Its texts and amounts move as bytes: a statement of thousands of lines
// grows without copying each line.
Q_DECLARE_TYPEINFO(LedgerStore::StatementLine, Q_RELOCATABLE_TYPE);

namespace LedgerStore
{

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

// Current balance of every customer with a note or a receipt, by the
// customer's name key (balanceKey).
QHash<QString, Money> Balances(QString *error);

// What is booked under a customer's name (by the customer name rule): for
// deleting a customer, or adding one under a name that notes already carry.
struct CustomerLedger {
    int notes = 0;
    int receipts = 0;
    Money balance;
    bool empty() const { return notes == 0 && receipts == 0; }
};
std::optional<CustomerLedger> LedgerOf(const QString &customer);
QString balanceKey(const QString &customer);

// A balance as the shop reads it: what the customer owes, grouped in
// thousands ("1,234.50"), or below zero what was paid in advance
// ("预收 98,369.37"), never a minus sign. Ungrouped for a grid that groups
// numbers itself.
QString balanceText(Money balance, bool grouped = true);
// The same in capital words for printing: "预收" before the words of the
// amount instead of "负".
QString balanceWords(Money balance);

} // namespace LedgerStore
