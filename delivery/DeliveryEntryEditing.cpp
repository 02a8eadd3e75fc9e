#include "DeliveryEntryPage.h"

#include "ADOHelper.h"
#include "Clock.h"
#include "DeliveryNumber.h"
#include "DeliveryStore.h"
#include "EntryColumns.h"
#include "EntryKeyFlow.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LanguageHelper.h"
#include "ListGrid.h"
#include "ProductBarcode.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

#include <algorithm>

// Storing the page's note, and the edit mode of a note loaded from the history.

using namespace EntryColumns;

DeliveryNote DeliveryEntryPage::collectNote() const
{
    DeliveryNote n;
    n.deliveryNo = m_edtDeliveryNO->text().trimmed();
    n.deliveryDate = QDateTime(m_edtDeliveryDate->date(), m_stmpckrDeliveryTime->time());
    n.customerName = m_cbbCustomerName->currentText();
    n.customerRealName = m_edtCustomerRealName->text();
    n.customerPhone = m_edtCustomerPhone->text();
    n.customerAddress = m_edtCustomerAddress->text();
    n.remark = m_cbbRemarkMain->currentText();
    n.createRealName = m_edtCreateRealName->text();
    n.kind = m_kind;
    n.sourceNo = m_kind == NoteKind::Return ? m_sourceNo : QString();
    for (int r = 1; r <= LineRows; ++r)
        n.lines.append({m_sgAdd->cell(r, ColProduct), m_sgAdd->cell(r, ColUnit), m_sgAdd->cell(r, ColNum),
                        m_sgAdd->cell(r, ColPrice), m_sgAdd->cell(r, ColRemark)});
    return n;
}

namespace
{

Money noteTotal(const DeliveryNote &n)
{
    QList<LineText> lines;
    for (const DeliveryLine &l : n.lines)
        lines.append({l.quantity, l.price});
    return GlobalHelper::CalcLineAndTotal(lines).total;
}

} // namespace

QString DeliveryEntryPage::creditWarning(Money total)
{
    // Goods taken back lower what the customer owes: a return never passes a limit.
    if (m_kind == NoteKind::Return)
        return QString();
    const QString customer = m_cbbCustomerName->currentText();
    if (!m_creditRead || customer != m_creditFor) {
        m_credit = CreditCheck::standing(customer, m_loadedNo);
        m_creditFor = customer;
        m_creditRead = true;
    }
    if (!m_credit || !CreditCheck::over(*m_credit, total))
        return QString();
    return QStringLiteral("提示: ") + CreditCheck::overText(customer, *m_credit, total) + QStringLiteral("！");
}

bool DeliveryEntryPage::creditAllows(const QString &customer, Money total, const QString &replacedNo)
{
    // Read afresh: another PC may have stored notes or receipts meanwhile.
    m_creditRead = false;
    if (m_kind == NoteKind::Return)
        return true;
    const std::optional<CreditCheck::Standing> s = CreditCheck::standing(customer, replacedNo);
    if (!s || !CreditCheck::over(*s, total))
        return true;
    const QString said = CreditCheck::overText(customer, *s, total);
    if (CreditCheck::refuses()) {
        ADOHelper::ShowWarningBox(said + QStringLiteral("。\n\n按设置，超出信用额度的送货单不能保存；送货单没有保存。"));
        return false;
    }
    return ADOHelper::ShowConfirmBox(said + QStringLiteral("。\n\n仍要保存这张送货单吗？"), /*defaultYes=*/false);
}

void DeliveryEntryPage::showStoreError(const QString &message, int line, int column)
{
    if (line >= 0) {
        m_sgAdd->setCurrentCell(line + 1, column >= 0 ? column : ColProduct);
        m_sgAdd->setFocus();
    }
    ADOHelper::ShowWarningBox(message);
}

bool DeliveryEntryPage::addNote(QString *storedNo)
{
    if (m_sgAdd->isEditing())
        m_sgAdd->setFocus(); // commit the cell being typed
    DeliveryNote note = collectNote();
    if (isEditMode()) {
        // Storing a loaded note as a new one is a choice the user makes, not
        // a side effect of the wrong key: it gets a number and the time of now.
        if (!ADOHelper::ShowConfirmBox(
                QStringLiteral("正在修改送货单 %1。\n\n要把界面上的内容另存为一张新的送货单吗？新单使用新的单号和当前的日期时间，"
                               "送货单 %1 保持不变。\n\n选【是】另存为新单，选【否】取消（要保存修改请按【修改】）。")
                    .arg(m_loadedNo),
                /*defaultYes=*/false))
            return false;
        note.deliveryNo = GlobalHelper::MakeDeliveryNO(m_kind);
        note.deliveryDate = Clock::now();
    }
    if (!creditAllows(note.customerName, noteTotal(note), QString()))
        return false;
    // The shown number is only a preview: another PC or a restore may have
    // moved the counter since, so the store takes its first free number now.
    note.deliveryNo.clear();
    const DeliveryStore::Result r = DeliveryStore::AddNote(note);
    if (!r.ok) {
        showStoreError(r.message, r.line, r.column);
        return false;
    }
    if (!r.message.isEmpty())
        ADOHelper::ShowWarningBox(r.message);
    *storedNo = r.deliveryNo;
    emit noteStored(r.deliveryNo, true);
    // A copy stored from a loaded note ends editing, so 修改 cannot later
    // overwrite the loaded note with an emptied entry.
    endEditMode();
    readyForNextNote(LanguageHelper::Text(QStringLiteral("已保存%1 %2")).arg(LanguageHelper::Text(noteKindName(note.kind)), r.deliveryNo));
    return true;
}

void DeliveryEntryPage::readyForNextNote(const QString &done)
{
    m_creditRead = false; // the stored note is in the balance now
    // The next note is a delivery again: a return is the exception, and a
    // delivery booked as one would take money off the customer's account.
    ClearEntry();
    setNoteKind(NoteKind::Delivery);
    setDeliveryNumber(GlobalHelper::MakeDeliveryNO(m_kind));
    status(done);
    m_msgTimer->start();
    m_cbbCustomerName->setFocus();
}

void DeliveryEntryPage::btnOnlyAddClick()
{
    QString no;
    addNote(&no);
}

void DeliveryEntryPage::btnAddAndPrintClick()
{
    QString no;
    if (addNote(&no))
        emit previewRequested(no);
}

void DeliveryEntryPage::btnEditClick()
{
    if (!isEditMode())
        return;
    if (m_sgAdd->isEditing())
        m_sgAdd->setFocus();
    const DeliveryNote note = collectNote();
    if (!creditAllows(note.customerName, noteTotal(note), m_loadedNo))
        return;
    const DeliveryStore::Result r = DeliveryStore::UpdateNote(m_loadedNo, note);
    if (!r.ok) {
        showStoreError(r.message, r.line, r.column);
        return;
    }
    emit noteStored(r.deliveryNo, false);
    const NoteKind kind = m_kind;
    endEditMode();
    readyForNextNote(LanguageHelper::Text(QStringLiteral("已修改%1 %2")).arg(LanguageHelper::Text(noteKindName(kind)), r.deliveryNo));
}

bool DeliveryEntryPage::hasFilledLines() const
{
    for (int r = 1; r <= LineRows; ++r)
        for (int c = ColProduct; c < ColCount; ++c)
            if (c != ColAmount && !m_sgAdd->cell(r, c).trimmed().isEmpty())
                return true;
    return false;
}

void DeliveryEntryPage::btnCleanClick()
{
    if (m_sgAdd->isEditing())
        m_sgAdd->setFocus(); // the cell being typed counts too
    if (hasFilledLines()
        && !ADOHelper::ShowConfirmBox(QStringLiteral("界面上的送货单明细尚未保存，清空后不能恢复。\n\n确定要清空吗？"),
                                     /*defaultYes=*/false))
        return;
    if (isEditMode()) {
        endEditMode();
        setDeliveryNumber(GlobalHelper::MakeDeliveryNO(m_kind));
    }
    ClearEntry();
}

void DeliveryEntryPage::endEditMode() { setEditMode(QString()); }

void DeliveryEntryPage::setEditMode(const QString &loadedNo)
{
    m_loadedNo = loadedNo;
    m_creditRead = false; // a loaded note is left out of its customer's balance
    const bool editing = !loadedNo.isEmpty();
    m_btnEdit->setEnabled(editing);
    // The highlighted button is what Ctrl+Enter (and Ctrl+S) does now.
    m_btnEdit->setDefault(editing);
    m_btnAddAndPrint->setDefault(!editing);
    showModeLabel();
}

bool DeliveryEntryPage::loadNoteForEditing(const QString &deliveryNo)
{
    if (!GlobalHelper::IsAdmin()) {
        ADOHelper::ShowHintBox(DeliveryStore::AdminOnlyEdit);
        return false;
    }
    if (deliveryNo.isEmpty() || !confirmDiscard())
        return false;
    const std::optional<DeliveryNote> n = DeliveryStore::LoadNote(deliveryNo);
    if (!n) {
        ADOHelper::ShowHintBox(QStringLiteral("送货单 %1 已不存在，可能已被删除。").arg(deliveryNo));
        return false;
    }
    ClearEntry();
    setNoteKind(n->kind);
    m_sourceNo = n->sourceNo;
    setEditMode(n->deliveryNo);
    setDeliveryNumber(n->deliveryNo);
    m_edtDeliveryDate->setDate(n->deliveryDate.date());
    m_stmpckrDeliveryTime->setTime(n->deliveryDate.time());
    m_lookingUp = true;
    m_cbbCustomerName->setEditText(n->customerName);
    m_lookingUp = false;
    m_edtCustomerRealName->setText(n->customerRealName);
    m_edtCustomerPhone->setText(n->customerPhone);
    m_edtCustomerAddress->setText(n->customerAddress);
    ADOHelper::SetComboBoxItemIndex(m_cbbRemarkMain, n->remark);
    showLines(n->lines);
    m_loadedKey = contentKey(collectNote());
    return true;
}

void DeliveryEntryPage::showLines(const QList<DeliveryLine> &lines)
{
    for (int i = 0; i < lines.size() && i < LineRows; ++i) {
        const DeliveryLine &l = lines[i];
        m_sgAdd->setCell(i + 1, ColProduct, l.product);
        m_sgAdd->setCell(i + 1, ColUnit, l.unit);
        m_sgAdd->setCell(i + 1, ColNum, l.quantity);
        m_sgAdd->setCell(i + 1, ColPrice, l.price);
        m_sgAdd->setCell(i + 1, ColRemark, l.remark);
    }
    recalc();
}

// What the user typed, in one comparable text: the number, date and time
// are left out, as they change by themselves.
QString DeliveryEntryPage::contentKey(const DeliveryNote &n)
{
    QStringList parts{n.customerName, n.customerRealName, n.customerPhone, n.customerAddress, n.remark};
    for (const DeliveryLine &l : n.lines)
        parts << l.product << l.unit << l.quantity << l.price << l.remark;
    return parts.join(QChar(0x1f));
}

bool DeliveryEntryPage::hasUnsavedChanges() const
{
    if (m_sgAdd->isEditing())
        m_sgAdd->setFocus(); // the cell being typed counts
    const DeliveryNote n = collectNote();
    if (isEditMode())
        return contentKey(n) != m_loadedKey;
    if (!n.customerName.trimmed().isEmpty())
        return true;
    return std::any_of(n.lines.cbegin(), n.lines.cend(), [](const DeliveryLine &l) { return !l.isBlank(); });
}

// A scanner types the code and Enter: the product goes on the line at once
// and the next line's name cell waits for the next scan. With the setting
// ScanAddsQuantity a product already on another line gets one more there
// instead, and this cell stays for the next scan.
bool DeliveryEntryPage::scanBarcode(const QString &text)
{
    const std::optional<PickedProduct> p = ProductBarcode::find(text);
    const int row = m_sgAdd->currentRow();
    if (!p || row < 1)
        return false;
    if (IniHelper::ReadIniBool(QStringLiteral("Main"), QStringLiteral("ScanAddsQuantity"), false)) {
        for (int r = 1; r <= LineRows; ++r) {
            if (r == row || m_sgAdd->cell(r, ColProduct) != p->name || m_sgAdd->cell(r, ColUnit) != p->unit)
                continue;
            // The cell gets back what it held before the code was typed.
            m_keys->commitProductText(m_sgAdd->cell(row, ColProduct));
            m_sgAdd->setCell(r, ColNum, ProductBarcode::plusOne(m_sgAdd->cell(r, ColNum)));
            hidePicker();
            recalc();
            status(QStringLiteral("%1 数量 +1（第 %2 行）").arg(p->name).arg(r));
            m_sgAdd->setCurrentCell(row, ColProduct);
            m_sgAdd->setFocus();
            return true;
        }
    }
    fillLine(row, *p);
    m_sgAdd->setCurrentCell(qMin(row + 1, int(LineRows)), ColProduct);
    m_sgAdd->setFocus();
    return true;
}

bool DeliveryEntryPage::confirmDiscard()
{
    return !hasUnsavedChanges() || ADOHelper::ShowConfirmBox(QStringLiteral("当前送货单尚未保存，是否放弃？"), /*defaultYes=*/false);
}
