/*
 * Runs the delivery entry page: the constructor wires the controls built by buildUi to handlers,
 * prepare fills in a fresh note, and the handlers keep the customer details, line amounts, total
 * in words and note kind in step. m_lookingUp stops customer lookups while code itself changes the
 * customer combo text, and m_filledDetails and m_typedDetails record what a lookup overwrote so it
 * can be restored. Lines live in grid rows 1 to LineRows; every change to a quantity or price,
 * from a cell edit, key flow, product pick or clearing, ends in recalc. In edit mode the kind,
 * number and clock stay as the loaded note had them.
 */
#include "DeliveryEntryPage.h"

#include "DataNotifier.h"
#include "EntryColumns.h"
#include "EntryKeyFlow.h"
#include "DeliveryNumber.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "GridModel.h"
#include "IniHelper.h"
#include "LanguageHelper.h"
#include "ListGrid.h"
#include "Clock.h"
#include "Money.h"
#include "ProductPicker.h"
#include "TextLimits.h"
#include "ufrmReturnFromNote.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

using namespace EntryColumns;

DeliveryEntryPage::DeliveryEntryPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsEdit"));
    // Widgets must exist and the grid must be shaped before any connection below uses the members.
    buildUi();
    InitGridHeaders();

    // An editable combo box emits currentTextChanged on every typed key, so the customer is looked
    // up as the user types.
    connect(m_cbbCustomerName, &QComboBox::currentTextChanged, this, &DeliveryEntryPage::cbbCustomerNameChange);
    connect(m_imgRefreshCustomer, &QToolButton::clicked, this, &DeliveryEntryPage::LoadCustomerNames);
    connect(m_imgRefreshRemarkMain, &QToolButton::clicked, this, &DeliveryEntryPage::reloadRemarks);
    connect(m_edtTotalMoney, &QLineEdit::textChanged, this, &DeliveryEntryPage::showTotalWords);
    // The choice is stored at once under Main/UpdateCurTime; prepare reads it back with true as
    // default.
    connect(m_chkUpdateCurTime, &QCheckBox::clicked, this, [](bool on) {
        IniHelper::WriteIniBool(QStringLiteral("Main"), QStringLiteral("UpdateCurTime"), on);
    });
    connect(m_tmrUpdateCurTime, &QTimer::timeout, this, &DeliveryEntryPage::tmrUpdateCurTimeTimer);
    connect(m_btnOnlyAdd, &QPushButton::clicked, this, &DeliveryEntryPage::btnOnlyAddClick);
    connect(m_btnAddAndPrint, &QPushButton::clicked, this, &DeliveryEntryPage::btnAddAndPrintClick);
    connect(m_btnEdit, &QPushButton::clicked, this, &DeliveryEntryPage::btnEditClick);
    connect(m_btnClean, &QPushButton::clicked, this, &DeliveryEntryPage::btnCleanClick);

    connect(m_btnKindDelivery, &QToolButton::clicked, this, [this] { setNoteKind(NoteKind::Delivery); });
    connect(m_btnKindReturn, &QToolButton::clicked, this, [this] { setNoteKind(NoteKind::Return); });
    connect(m_btnReturnFromNote, &QPushButton::clicked, this, [this] { startReturnFrom(); });
    auto *kindShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
    // Ignored in edit mode; setNoteKind would keep the loaded kind anyway.
    connect(kindShortcut, &QShortcut::activated, this, [this] {
        if (!isEditMode())
            setNoteKind(m_kind == NoteKind::Return ? NoteKind::Delivery : NoteKind::Return);
    });
    connect(m_sgAdd, &ListGrid::cellClicked, this, &DeliveryEntryPage::sgAddClickCell);
    // Only quantity and price feed the amounts, so edits in other columns skip the recalculation.
    connect(m_sgAdd, &ListGrid::cellEdited, this, [this](int, int col) {
        if (col == ColNum || col == ColPrice)
            recalc();
    });
    // The picker reads the customer name through this callback whenever it needs it, not once at
    // setup.
    m_sgSelectProduct->setCustomerSource([this] { return m_cbbCustomerName->currentText(); });
    // Row 0 of the picker is its heading, so only product rows are taken into the current line.
    connect(m_sgSelectProduct, &ListGrid::cellClicked, this, [this](int row, int) {
        if (row >= 1)
            takeProduct();
    });
    // The key flow watches both the line grid and the picker and reports typing, taking, closing
    // and full fields through the signals below.
    m_keys = new EntryKeyFlow(m_sgAdd, m_sgSelectProduct, this);
    connect(m_keys, &EntryKeyFlow::productTyped, this, [this](const QString &t) {
        m_sgSelectProduct->search(t);
        showPicker();
    });
    connect(m_keys, &EntryKeyFlow::amountTyped, this, &DeliveryEntryPage::recalc);
    connect(m_keys, &EntryKeyFlow::takeRequested, this, &DeliveryEntryPage::takeProduct);
    m_keys->setBarcodeHandler([this](const QString &text) { return scanBarcode(text); });
    connect(m_keys, &EntryKeyFlow::pickerCloseRequested, this, &DeliveryEntryPage::hidePicker);
    connect(m_keys, &EntryKeyFlow::cleanLineRequested, this, [this](int row) { cleanRows(row, row); });
    connect(m_keys, &EntryKeyFlow::textFull, this, [this](const QString &column, int max) {
        status(QStringLiteral("提示: %1最多 %2 个字！").arg(column).arg(max));
    });
    // Customers and remarks added or renamed in their windows complete here
    // at once; products are searched afresh at every key anyway.
    connect(DataNotifier::instance(), &DataNotifier::tableChanged, this, [this](const QString &table) {
        if (table == QLatin1String("tb_Customer"))
            LoadCustomerNames();
        else if (table == QLatin1String("tb_Remark"))
            reloadRemarks();
    });
    // Names and remarks are capped where they are typed; the status line
    // says which field is full.
    const QList<QPair<QLineEdit *, QString>> capped = {
        {m_cbbCustomerName->lineEdit(), QStringLiteral("客户名称")},
        {m_edtCustomerRealName, QStringLiteral("联系人")},
        {m_edtCustomerPhone, QStringLiteral("客户电话")},
        {m_edtCustomerAddress, QStringLiteral("送货地址")},
        {m_cbbRemarkMain->lineEdit(), QStringLiteral("送货单备注")}};
    // Every field gets the same length cap; inputRejected also fires for other reasons, so the
    // message appears only when the field is already at its maximum, with the field's name
    // translated at that moment.
    for (const auto &cap : capped) {
        QLineEdit *field = cap.first;
        const QString name = cap.second;
        field->setMaxLength(TextLimits::Name);
        connect(field, &QLineEdit::inputRejected, this, [this, field, name] {
            if (field->text().size() >= field->maxLength())
                status(QStringLiteral("提示: %1最多 %2 个字！").arg(LanguageHelper::Text(name)).arg(field->maxLength()));
        });
    }
    // The position arrives in viewport coordinates, so it is mapped from the viewport, not from
    // the grid itself.
    connect(m_sgAdd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_pmAdd->popup(m_sgAdd->viewport()->mapToGlobal(p)); });

    // Ctrl+S stores what the screen holds the way the page is in: a new note,
    // or the loaded note under its own number.
    auto *addShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(addShortcut, &QShortcut::activated, this, [this] { (isEditMode() ? m_btnEdit : m_btnOnlyAdd)->click(); });
    // A default button does nothing by itself outside a dialog; Ctrl+Enter is
    // its key here (Enter alone moves on from field to field).
    for (const QKeySequence &k : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *defaultKey = new QShortcut(k, this);
        connect(defaultKey, &QShortcut::activated, this, [this] { (isEditMode() ? m_btnEdit : m_btnAddAndPrint)->click(); });
    }
    connect(m_msgTimer, &QTimer::timeout, this, [this] { status(QStringLiteral("提示:")); });
    // The combo box takes the keys and hands them to its line edit directly,
    // past any filter there: Enter is seen on the combo box.
    m_cbbCustomerName->installEventFilter(this);
    // Unlike Ctrl+S and Ctrl+Enter, Ctrl+P does not look at edit mode.
    auto *printShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(printShortcut, &QShortcut::activated, m_btnAddAndPrint, &QPushButton::click);

    // Runs after every caption, tooltip and accessible name above is set.
    LanguageHelper::TranslateForm(this);
}

void DeliveryEntryPage::prepare()
{
    // Read once per show, not on every key that changes an amount.
    m_capitalStyle = GlobalHelper::CapitalStyleSetting();
    // Must follow the style read above, so the words use the current style.
    showTotalWords();
    // The number depends on m_kind, so a page showing a return gets a return number.
    setDeliveryNumber(GlobalHelper::MakeDeliveryNO(m_kind));
    m_edtCreateRealName->setText(GlobalHelper::CurrentRealName);
    const QDateTime now = Clock::now();
    m_edtDeliveryDate->setDate(now.date());
    m_stmpckrDeliveryTime->setTime(now.time());
    m_chkUpdateCurTime->setChecked(IniHelper::ReadIniBool(QStringLiteral("Main"), QStringLiteral("UpdateCurTime"), true));
    GlobalHelper::BindRecentNames(GlobalHelper::RemarkTable, m_cbbRemarkMain);
    LoadCustomerNames();
    m_sgAdd->setCurrentCell(1, ColProduct);
    // What the user types first after logging in is the customer: the
    // window gives the keys to this control when it becomes active, not to
    // the first one in its chain (the tab bar).
    m_cbbCustomerName->setFocus();
}

// Strips the grouping commas that recalc adds, e.g. "11,140.00" parses as 11140.00; text that does
// not parse leaves the words field empty.
void DeliveryEntryPage::showTotalWords()
{
    const auto m = Money::parse(m_edtTotalMoney->text().remove(QLatin1Char(',')));
    m_edtTotalMoneyBig->setText(m ? GlobalHelper::MoneyToChinese(*m, m_capitalStyle) : QString());
}

void DeliveryEntryPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The words style may have been changed in 打印设置 meanwhile; coming
    // back to the window is when that shows.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        const CapitalStyle style = GlobalHelper::CapitalStyleSetting();
        // Rewrites the words only when the style really changed.
        if (style != m_capitalStyle) {
            m_capitalStyle = style;
            showTotalWords();
        }
    }
}

void DeliveryEntryPage::setDeliveryNumber(const QString &number) { m_edtDeliveryNO->setText(number); }

// Switches between delivery and return: the toggle, caption, number colour and a new number follow
// the kind, except in edit mode where the loaded kind stays.
void DeliveryEntryPage::setNoteKind(NoteKind kind)
{
    // A loaded note is stored again under its own number: its kind stays.
    if (isEditMode())
        kind = m_kind;
    // Worked out before m_kind is assigned; status and noteKindChanged follow only a real change,
    // so asserting the current kind again stays silent.
    const bool changed = kind != m_kind;
    m_kind = kind;
    const bool isReturn = kind == NoteKind::Return;
    (isReturn ? m_btnKindReturn : m_btnKindDelivery)->setChecked(true);
    m_lblDeliveryNOCaption->setText(LanguageHelper::Text(isReturn ? QStringLiteral("退货单号") : QStringLiteral("送货单号")));
    m_edtDeliveryNO->setAccessibleName(m_lblDeliveryNOCaption->text());
    // A return stands out wherever the user looks first: the number.
    m_edtDeliveryNO->setStyleSheet(isReturn ? QStringLiteral("color: #b00000;") : QString());
    // A delivery has no original note, so any return source is dropped.
    if (!isReturn)
        m_sourceNo.clear();
    if (!isEditMode())
        setDeliveryNumber(GlobalHelper::MakeDeliveryNO(kind));
    showModeLabel();
    if (changed) {
        status(isReturn ? QStringLiteral("提示: 正在开退货单，金额从客户的应收中减去。") : QStringLiteral("提示:"));
        emit noteKindChanged(kind);
    }
}

// Edit mode wins over a return source when both could be shown; in edit mode the kind buttons and
// return-from-note are disabled as well.
void DeliveryEntryPage::showModeLabel()
{
    QString text;
    if (isEditMode())
        text = LanguageHelper::Text(QStringLiteral("正在修改：%1")).arg(m_loadedNo);
    else if (!m_sourceNo.isEmpty())
        text = LanguageHelper::Text(QStringLiteral("按原单退货：%1")).arg(m_sourceNo);
    m_lblEditMode->setText(text);
    m_lblEditMode->setVisible(!text.isEmpty());
    m_btnKindDelivery->setEnabled(!isEditMode());
    m_btnKindReturn->setEnabled(!isEditMode());
    m_btnReturnFromNote->setEnabled(!isEditMode());
}

// Returns false in edit mode, when the user keeps the current entry, or when the dialog is
// cancelled; otherwise the page holds a return filled from the chosen note.
bool DeliveryEntryPage::startReturnFrom(const QString &sourceNo)
{
    if (isEditMode() || !confirmDiscard())
        return false;
    TfrmReturnFromNote dialog(sourceNo, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const DeliveryNote n = dialog.note();
    // ClearEntry empties m_sourceNo, so the source is set only after it and after setNoteKind.
    ClearEntry();
    setNoteKind(NoteKind::Return);
    m_sourceNo = n.sourceNo;
    // Guarded so the customer lookup does not overwrite the contact, phone and address taken from
    // the note on the next lines.
    m_lookingUp = true;
    m_cbbCustomerName->setEditText(n.customerName);
    m_lookingUp = false;
    m_edtCustomerRealName->setText(n.customerRealName);
    m_edtCustomerPhone->setText(n.customerPhone);
    m_edtCustomerAddress->setText(n.customerAddress);
    showLines(n.lines);
    // Needed again because m_sourceNo was set after setNoteKind last updated the label.
    showModeLabel();
    return true;
}

void DeliveryEntryPage::reloadRemarks()
{
    // Rebinding the list replaces the edit text, so what was typed is put back afterwards.
    const QString text = m_cbbRemarkMain->currentText();
    GlobalHelper::BindRecentNames(GlobalHelper::RemarkTable, m_cbbRemarkMain);
    m_cbbRemarkMain->setEditText(text);
}

void DeliveryEntryPage::LoadCustomerNames()
{
    const QString text = m_cbbCustomerName->currentText();
    // The guard covers both the rebinding and restoring the text, so neither refills nor forgets
    // the customer details.
    m_lookingUp = true;
    GlobalHelper::BindCustomerNames(m_cbbCustomerName);
    m_cbbCustomerName->setEditText(text);
    m_lookingUp = false;
}

// Fills contact, phone and address from the customer whose name or mnemonic matches text; when
// nothing matches, the values filled earlier are taken back.
void DeliveryEntryPage::cbbCustomerNameChange(const QString &text)
{
    if (m_lookingUp)
        return;
    const std::optional<DeliveryStore::CustomerDetails> found = DeliveryStore::FindCustomer(text);
    if (!found) {
        // The name no longer is that customer: what was filled from it goes,
        // what the user typed into the fields stays.
        forgetFilledDetails();
        return;
    }
    // When the match's stored name differs from the typed text, the combo shows the stored name;
    // the guard keeps that change from starting another lookup.
    if (found->name != text) {
        m_lookingUp = true;
        m_cbbCustomerName->setEditText(found->name);
        m_lookingUp = false;
    }
    const QStringList details = {found->realName, found->phone, found->address};
    const QList<QLineEdit *> fields = detailFields();
    // What the user had typed before the first fill comes back if the name
    // stops matching (a completion passing over a known name must not cost
    // a phone number typed by hand).
    if (m_filledDetails.isEmpty())
        for (QLineEdit *f : fields)
            m_typedDetails << f->text();
    // details and fields both run contact, phone, address.
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->setText(details[i]);
    m_filledDetails = details;
}

// Its order is the index order of m_filledDetails and m_typedDetails.
QList<QLineEdit *> DeliveryEntryPage::detailFields() const
{
    return {m_edtCustomerRealName, m_edtCustomerPhone, m_edtCustomerAddress};
}

// Only fields still holding the filled value go back to what was typed before; e.g. filled phone
// "123" that the user changed to "456" stays "456", while an untouched contact reverts.
void DeliveryEntryPage::forgetFilledDetails()
{
    if (m_filledDetails.isEmpty())
        return;
    const QList<QLineEdit *> fields = detailFields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i]->text() == m_filledDetails.value(i))
            fields[i]->setText(m_typedDetails.value(i));
    m_filledDetails.clear();
    m_typedDetails.clear();
}

bool DeliveryEntryPage::eventFilter(QObject *watched, QEvent *event)
{
    // The double click is consumed; the release is acted on and still passed on, and in edit mode
    // a click leaves the loaded number alone.
    if (watched == m_edtDeliveryNO) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            emit numberingRequested();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && !isEditMode())
            setDeliveryNumber(GlobalHelper::MakeDeliveryNO(m_kind));
    } else if (event->type() == QEvent::KeyPress && watched == m_cbbCustomerName) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only plain Enter is taken, so Ctrl+Enter still reaches the default-button shortcuts.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            goToFirstEmptyLine();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DeliveryEntryPage::sgAddClickCell(int row, int col)
{
    // Row 0 is the heading row.
    if (row < 1)
        return;
    if (col == ColProduct) {
        m_sgSelectProduct->search(m_sgAdd->cell(row, col));
        showPicker();
    } else {
        hidePicker();
    }
}

// Moves to the first line whose product is blank or only spaces; when every line up to LineRows-1
// is filled, it stops on the last line whatever it holds.
void DeliveryEntryPage::goToFirstEmptyLine()
{
    int row = 1;
    while (row < LineRows && !m_sgAdd->cell(row, ColProduct).trimmed().isEmpty())
        ++row;
    m_sgAdd->setCurrentCell(row, ColProduct);
    m_sgAdd->setFocus();
}

ListGrid *DeliveryEntryPage::picker() const { return m_sgSelectProduct; }

// Places the floating picker at the current row's product cell; resizeEvent calls it again so it
// follows the grid.
void DeliveryEntryPage::showPicker() { m_sgSelectProduct->placeAt(m_sgAdd, m_sgAdd->currentRow(), ColProduct); }

void DeliveryEntryPage::hidePicker() { m_sgSelectProduct->hide(); }

void DeliveryEntryPage::takeProduct()
{
    const std::optional<PickedProduct> p = m_sgSelectProduct->current();
    // Nothing happens when the picker has no current product or the grid is on the heading row.
    if (!p)
        return;
    const int row = m_sgAdd->currentRow();
    if (row < 1)
        return;
    fillLine(row, *p);
    // The quantity is what the user types next.
    m_sgAdd->setCurrentCell(row, ColNum);
    m_sgAdd->setFocus();
}

void DeliveryEntryPage::fillLine(int row, const PickedProduct &p)
{
    // A customer who bought this before is charged what they paid last time.
    const CustomerPrices::Choice price =
        CustomerPrices::choose(m_cbbCustomerName->currentText(), p.name, p.unit, p.listPrice);
    // The open editor commits the product's name rather than what was typed.
    m_keys->commitProductText(p.name);
    m_sgAdd->setCell(row, ColProduct, p.name);
    m_sgAdd->setCell(row, ColUnit, p.unit);
    // A picked product starts at quantity 1, so the line gets an amount at once.
    m_sgAdd->setCell(row, ColNum, QStringLiteral("1"));
    m_sgAdd->setCell(row, ColPrice, price.price);
    m_sgAdd->setCell(row, ColRemark, p.remark);
    hidePicker();
    recalc();
    // Shown after recalc has set its own status, so the price message is the one left on screen.
    if (!price.message.isEmpty())
        status(price.message);
}

// Reads every line's quantity and price, has CalcLineAndTotal compute line amounts and the total,
// and writes them back; lines without a computed amount are left blank, and an empty total shows
// as 0.00.
void DeliveryEntryPage::recalc()
{
    QList<LineText> lines;
    lines.reserve(LineRows);
    for (int r = 1; r <= LineRows; ++r)
        lines.append({m_sgAdd->cell(r, ColNum), m_sgAdd->cell(r, ColPrice)});
    const LineTotals t = GlobalHelper::CalcLineAndTotal(lines, m_capitalStyle);
    for (int r = 1; r <= LineRows; ++r)
        m_sgAdd->setCell(r, ColAmount, t.amounts.value(r - 1));
    // Shown grouped (11,140.00): it is read, never typed.
    m_edtTotalMoney->setText(GridModel::groupedNumber(t.totalText.isEmpty() ? QStringLiteral("0.00") : t.totalText));
    const QString credit = t.ok() ? creditWarning(t.total) : QString();
    // An input error comes first, then a credit warning, and otherwise the bare hint.
    status(!t.ok() ? t.message : credit.isEmpty() ? QStringLiteral("提示:") : credit);
}

void DeliveryEntryPage::cleanRows(int first, int last)
{
    // Starts at ColProduct, so the line numbers in ColNo stay.
    m_sgAdd->clearCells(first, last, ColProduct, ColCount - 1);
    recalc();
}

void DeliveryEntryPage::status(const QString &message) { LanguageHelper::ShowHint(m_lblMsg, message); }

void DeliveryEntryPage::tmrUpdateCurTimeTimer()
{
    // A loaded note keeps the date and time it was stored with.
    if (!m_chkUpdateCurTime->isChecked() || isEditMode())
        return;
    const QDateTime now = Clock::now();
    // Fields with focus are skipped, so the user can edit the date or time without the clock
    // overwriting it every second.
    if (!m_edtDeliveryDate->hasFocus())
        m_edtDeliveryDate->setDate(now.date());
    if (!m_stmpckrDeliveryTime->hasFocus())
        m_stmpckrDeliveryTime->setTime(now.time());
}

void DeliveryEntryPage::ClearEntry()
{
    // Guarded so emptying the name does not start a lookup; the remembered details are dropped
    // just below rather than restored.
    m_lookingUp = true;
    m_cbbCustomerName->setCurrentIndex(-1);
    m_cbbCustomerName->setEditText(QString());
    m_lookingUp = false;
    m_edtCustomerRealName->clear();
    m_edtCustomerPhone->clear();
    m_edtCustomerAddress->clear();
    m_filledDetails.clear();
    m_typedDetails.clear();
    m_sourceNo.clear();
    showModeLabel();
    // Also empties the words through textChanged; the kind and number stay as they are.
    m_edtTotalMoney->setText(QStringLiteral("0.00"));
    m_cbbRemarkMain->setCurrentIndex(-1);
    m_cbbRemarkMain->setEditText(QString());
    m_sgAdd->clearCells(1, LineRows, ColProduct, ColCount - 1);
    hidePicker();
    status(QStringLiteral("提示:"));
    m_sgAdd->setCurrentCell(1, ColProduct);
}

void DeliveryEntryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The picker is not in a layout, so after a resize it is placed over the cell again.
    if (m_sgSelectProduct->isVisible())
        showPicker();
}
