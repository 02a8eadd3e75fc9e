/*
 * Builds the product editing window on the shared base form and a ProductStore. The constructor
 * adds the price, code, unit, remark, barcode and cost boxes and the list columns. The overridden
 * hooks move one product between those boxes and a field list. Unit and remark choices come from
 * recent-name tables and are refilled on every show. An event filter on the price box drops typed
 * characters that priceKeyAccepted refuses.
 */
#include "ufrmProduct.h"

#include "ADOHelper.h"
#include "GlobalHelper.h"
#include "ListGrid.h"
#include "ProductStore.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace
{

// Makes a flat reload-icon button, owned by the parent, for beside the unit and remark boxes.
QToolButton *refreshButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(QStyle::SP_BrowserReload));
    b->setToolTip(QStringLiteral("刷新"));
    b->setAccessibleName(QStringLiteral("刷新"));
    b->setAutoRaise(true);
    return b;
}

// Whether a typed character may go into the price box: digits, one decimal
// point, and a minus only as the first character of an empty box (ASCII or
// full-width forms alike). What the character replaces (the selection) does
// not count as held. A third decimal is refused with its reason when stored.
bool priceKeyAccepted(const QLineEdit *box, QChar c)
{
    // Works on the text that would remain after the keystroke. A selection is cut out first, so in
    // "12.5" with ".5" selected, a typed '.' sees "12" and is accepted.
    QString rest = box->text();
    if (box->hasSelectedText())
        rest.remove(box->selectionStart(), box->selectedText().size());
    const char16_t u = c.unicode();
    // Digits are accepted in either width.
    if ((u >= u'0' && u <= u'9') || (u >= u'０' && u <= u'９'))
        return true;
    // A point is refused once either form is held, so mixing ASCII and full-width points cannot
    // give two.
    if (u == u'.' || u == u'．')
        return !rest.contains(QLatin1Char('.')) && !rest.contains(QChar(u'．'));
    // With the whole text selected, rest is empty and a minus is taken in place of the old value.
    if (u == u'-' || u == u'－')
        return rest.isEmpty();
    return false;
}

} // namespace

TfrmProduct::TfrmProduct(QWidget *parent)
    : TfrmBaseForm(std::make_unique<ProductStore>(), QStringLiteral("产品总数: "), parent)
{
    setObjectName(QStringLiteral("frmProduct"));
    setWindowTitle(QStringLiteral("产品信息"));
    setAccessibleName(windowTitle());

    lblPrice = MakeLabel(grpCtrl, "lblPrice", QStringLiteral("单价"));
    edtPrice = MakeEdit(grpCtrl, "edtPrice", lblPrice->text());
    // Sends the price box's key presses to eventFilter below.
    edtPrice->installEventFilter(this);
    lblCode = MakeLabel(grpCtrl, "lblCode", QStringLiteral("助记码"));
    edtCode = MakeEdit(grpCtrl, "edtCode", lblCode->text());
    lblUnit = MakeLabel(grpCtrl, "lblUnit", QStringLiteral("单位"));
    cbUnit = MakeCombo(grpCtrl, "cbUnit", lblUnit->text(), true);
    imgRefreshProUnit = refreshButton(grpCtrl, "imgRefreshProUnit");
    lblRemark = MakeLabel(grpCtrl, "lblRemark", QStringLiteral("备注"));
    cbRemark = MakeCombo(grpCtrl, "cbRemark", lblRemark->text(), true);
    imgRefreshRemark = refreshButton(grpCtrl, "imgRefreshRemark");
    // Rows appear in the order added; the unit and remark rows also take their refresh button.
    addField(lblName, edtName);
    addField(lblPrice, edtPrice);
    addField(lblCode, edtCode);
    addField(lblUnit, cbUnit, 1, imgRefreshProUnit);
    addField(lblRemark, cbRemark, 1, imgRefreshRemark);
    lblBarcode = MakeLabel(grpCtrl, "lblBarcode", QStringLiteral("条码"));
    edtBarcode = MakeEdit(grpCtrl, "edtBarcode", lblBarcode->text());
    edtBarcode->setToolTip(QStringLiteral("可用扫码枪扫入；每个条码只能用于一个产品"));
    addField(lblBarcode, edtBarcode);
    lblCostPrice = MakeLabel(grpCtrl, "lblCostPrice", QStringLiteral("成本价"));
    edtCostPrice = MakeEdit(grpCtrl, "edtCostPrice", lblCostPrice->text());
    edtCostPrice->setToolTip(QStringLiteral("可不填；保存送货单时记入每行明细，用于统计毛利"));
    addField(lblCostPrice, edtCostPrice);
    // Only administrators see what goods cost; the store refuses the rest.
    const bool admin = GlobalHelper::IsAdmin();
    lblCostPrice->setVisible(admin);
    edtCostPrice->setVisible(admin);
    edtCostPrice->setEnabled(admin);
    connect(imgRefreshProUnit, &QToolButton::clicked, this, &TfrmProduct::imgRefreshProUnitClick);
    connect(imgRefreshRemark, &QToolButton::clicked, this, &TfrmProduct::imgRefreshRemarkClick);
    addSearch();
    addExport(ImportKind::Product);

    // Columns by index: 0 row number, 1 ID, 2 code, 3 name, 4 unit, 5 price, 6 remark, 7 barcode,
    // 8 cost; the alignment calls below use these indexes. Only administrators get a width of 120
    // for cost, otherwise the same -1 as the ID column.
    InitListGrid(sgList,
                 {QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("助记码"), QStringLiteral("产品名称"),
                  QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("备注"), QStringLiteral("条码"),
                  QStringLiteral("成本价")},
                 {60, -1, 100, 300, 100, 120, 180, 140, admin ? 120 : -1});
    sgList->setColumnAlignment(4, Qt::AlignCenter);
    sgList->setColumnAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    sgList->setColumnAlignment(6, Qt::AlignCenter);
    sgList->setColumnNumeric(5, true);
    sgList->gridModel()->setColumnGrouped(5, true);
    sgList->setColumnAlignment(8, Qt::AlignRight | Qt::AlignVCenter);
    sgList->setColumnNumeric(8, true);
    sgList->gridModel()->setColumnGrouped(8, true);
    finishForm();
}

void TfrmProduct::FormShow()
{
    // The boxes keep what the user typed while the choices are refilled.
    const QString unit = cbUnit->currentText();
    const QString remark = cbRemark->currentText();
    imgRefreshProUnitClick();
    imgRefreshRemarkClick();
    cbUnit->setEditText(unit);
    cbRemark->setEditText(remark);
    TfrmBaseForm::FormShow();
}

void TfrmProduct::imgRefreshProUnitClick()
{
    GlobalHelper::BindRecentNames(GlobalHelper::ProductUnitTable, cbUnit);
}

void TfrmProduct::imgRefreshRemarkClick()
{
    GlobalHelper::BindRecentNames(GlobalHelper::RemarkTable, cbRemark);
}

bool TfrmProduct::readInput(QStringList *fields)
{
    const QString name = edtName->text().trimmed();
    const QString price = edtPrice->text().trimmed();
    // Each failed check reports its reason, puts focus in the offending box and returns false, so
    // only the first problem found is shown.
    if (name.isEmpty()) {
        say(QStringLiteral("提示: 请填写名称！"));
        edtName->setFocus();
        return false;
    }
    // A price the column cannot take is refused here, before any statement.
    const QString problem = ProductStore::priceProblem(price);
    if (!problem.isEmpty()) {
        say(problem);
        edtPrice->setFocus();
        return false;
    }
    const QString barcodeWhy = ProductStore::barcodeProblem(edtBarcode->text());
    if (!barcodeWhy.isEmpty()) {
        say(QStringLiteral("提示: %1！").arg(barcodeWhy));
        edtBarcode->setFocus();
        return false;
    }
    const QString cost = edtCostPrice->text().trimmed();
    // Cost may be left empty; the label's text is passed so the reason names the field as shown.
    const QString costWhy = ProductStore::optionalAmountProblem(lblCostPrice->text(), cost);
    if (!costWhy.isEmpty()) {
        say(QStringLiteral("提示: %1！").arg(costWhy));
        edtCostPrice->setFocus();
        return false;
    }
    *fields = {edtCode->text().trimmed(), name, cbUnit->currentText().trimmed(), price,
               cbRemark->currentText().trimmed(), edtBarcode->text().trimmed(), cost};
    // Fields are written only once every check passes, in the order code, name, unit, price,
    // remark, barcode, cost; a refusal leaves the caller's list unchanged.
    return true;
}

void TfrmProduct::showRecord(const QStringList &fields)
{
    // Fields are read by ProductStore's indexes, not by position. An index past the end of a short
    // list gets an empty string from value(), which clears that box.
    edtCode->setText(fields.value(ProductStore::Code));
    edtName->setText(fields.value(ProductStore::Name));
    edtPrice->setText(fields.value(ProductStore::Price));
    ADOHelper::SetComboBoxItemIndex(cbUnit, fields.value(ProductStore::Unit));
    ADOHelper::SetComboBoxItemIndex(cbRemark, fields.value(ProductStore::Remark));
    edtBarcode->setText(fields.value(ProductStore::Barcode));
    edtCostPrice->setText(fields.value(ProductStore::CostPrice));
}

// Unit and remark stay, so products in a row can share them.
void TfrmProduct::clearInput()
{
    edtCode->clear();
    edtName->clear();
    edtPrice->clear();
    edtBarcode->clear();
    edtCostPrice->clear();
}

QString TfrmProduct::duplicateText(const QStringList &) const
{
    return QStringLiteral("提示: 产品名称已存在！");
}

bool TfrmProduct::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the price box are screened; returning true below drops the key before
    // the box sees it.
    if (watched == edtPrice && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keys held with Ctrl, Alt or Meta pass untouched, so shortcuts keep working.
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const QString text = key->text();
        // Editing and movement keys carry no printable text and pass.
        if (!shortcut && !text.isEmpty() && text.at(0).isPrint() && !priceKeyAccepted(edtPrice, text.at(0)))
            return true;
    }
    // Anything not dropped goes on to the base form's filter.
    return TfrmBaseForm::eventFilter(watched, event);
}
