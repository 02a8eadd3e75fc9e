/*
 * Builds the condition group box that both statistics windows share, with a date range, a delivery
 * number, a customer and a creator filter each behind a check box, plus a display-style list and
 * the export and statistics buttons on a three-row grid. The constructor creates every control
 * through small helpers that set its object and accessible names. It then restores the saved
 * settings, and only after that does it connect the handlers. Each handler enables the controls
 * behind its check box and writes the new state to the Main section at once. conditions() and
 * showStyle() read the controls for the query code, and addStyle() appends a window's own style
 * after the common ones.
 */
#include "StatConditionPanel.h"

#include "LanguageHelper.h"

#include "Clock.h"
#include "DateForms.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "StatChart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace
{

// The section and keys that hold the panel's five choices. Both windows' panels use these same
// keys, so a choice made in one window is what the other restores.
const QString Main = QStringLiteral("Main");
const QString KeyShowStyle = QStringLiteral("StatShowStyle");
const QString KeyDate = QStringLiteral("StatDeliveryDate");
const QString KeyNO = QStringLiteral("StatDeliveryNO");
const QString KeyCustomer = QStringLiteral("StatCustomerName");
const QString KeyCreator = QStringLiteral("StatCreateRealName");

// Creates a T owned by parent through Qt's parent–child tree, with its object and accessible names
// set.
template <typename T> T *named(QWidget *parent, const char *name, const QString &accessible)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setAccessibleName(accessible);
    return w;
}

// For captioned widgets the visible text also serves as the accessible name.
template <typename T> T *texted(QWidget *parent, const char *name, const QString &text)
{
    auto *w = named<T>(parent, name, text);
    w->setText(text);
    return w;
}

// Date editors open a calendar popup and take the shared date form from DateForms.
QDateEdit *dateEdit(QWidget *parent, const char *name, const QString &accessible)
{
    auto *d = named<QDateEdit>(parent, name, accessible);
    d->setCalendarPopup(true);
    DateForms::setEditorForm(d, DateForms::Kind::Date);
    d->setMinimumWidth(120);
    return d;
}

// Not editable, so currentText() is always one of the listed items, or nothing when no item is
// current.
QComboBox *chooseOnly(QWidget *parent, const char *name, const QString &accessible)
{
    auto *c = named<QComboBox>(parent, name, accessible);
    c->setEditable(false);
    c->setMinimumWidth(200);
    c->setMaxVisibleItems(20);
    return c;
}

// A flat reload button using the style's standard icon; its tooltip and accessible name are the
// same text.
QToolButton *refreshButton(QWidget *parent, const char *name)
{
    auto *b = named<QToolButton>(parent, name, QStringLiteral("刷新"));
    b->setToolTip(QStringLiteral("刷新"));
    b->setIcon(parent->style()->standardIcon(QStyle::SP_BrowserReload));
    b->setAutoRaise(true);
    return b;
}

} // namespace

// Object names differ per window, while the controls created under fixed names are the same in
// both.
StatConditionPanel::Names StatConditionPanel::deliveryNames()
{
    return {"edtBegein", "edtEnd", "cbbCustomerName", "cbbCreateRealName", "cbbShowStyle"};
}

StatConditionPanel::Names StatConditionPanel::saleNames()
{
    return {"deBegein", "deEnd", "cbCustomerName", "cbCreateRealName", "cbShowStyle"};
}

StatConditionPanel::StatConditionPanel(const Names &names, QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("grpCondition"));
    setTitle(QStringLiteral("统计条件"));
    setAccessibleName(title());

    chkDeliveryDate = texted<QCheckBox>(this, "chkDeliveryDate", QStringLiteral("送货日期"));
    edtBegin = dateEdit(this, names.begin, QStringLiteral("开始日期"));
    lblTo = texted<QLabel>(this, "lblTo", QStringLiteral("至"));
    edtEnd = dateEdit(this, names.end, QStringLiteral("结束日期"));
    chkDeliveryNO = texted<QCheckBox>(this, "chkDeliveryNO", QStringLiteral("送货单号"));
    edtDeliveryNO = named<QLineEdit>(this, "edtDeliveryNO", QStringLiteral("送货单号"));
    edtDeliveryNO->setClearButtonEnabled(true);
    chkCustomerName = texted<QCheckBox>(this, "chkCustomerName", QStringLiteral("客户名称"));
    cbbCustomerName = chooseOnly(this, names.customer, QStringLiteral("客户名称"));
    imgRefreshCustomerName = refreshButton(this, "imgRefreshCustomerName");
    chkCreateRealName = texted<QCheckBox>(this, "chkCreateRealName", QStringLiteral("制单人员"));
    cbbCreateRealName = chooseOnly(this, names.creator, QStringLiteral("制单人员"));
    imgRefreshCreateRealName = refreshButton(this, "imgRefreshCreateRealName");
    lblShowStyle = texted<QLabel>(this, "lblShowStyle", QStringLiteral("显示方式"));
    cbbShowStyle = chooseOnly(this, names.showStyle, QStringLiteral("显示方式"));
    // The names are added in StatChart::Style order, so a combo index equals the style value;
    // showStyle(), the stored setting and the export check all rely on this.
    cbbShowStyle->addItems(StatChart::styleNames());
    LanguageHelper::TranslateItems(cbbShowStyle); // chosen by position, so safe to reword
    lblShowStyle->setBuddy(cbbShowStyle);
    btnExportExcel = texted<QPushButton>(this, "btnExportExcel", QStringLiteral("导出Excel"));
    btnStat = texted<QPushButton>(this, "btnStat", QStringLiteral("统计"));
    btnStat->setDefault(true);
    btnExportExcel->setMinimumWidth(90);
    btnStat->setMinimumWidth(90);

    // Row 0 holds the period and the number, row 1 the customer and creator with their refresh
    // buttons in columns 4 and 7, and row 2 the style and the buttons. Column 8 stays empty and
    // takes the extra width together with column 6.
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(8);
    grid->addWidget(chkDeliveryDate, 0, 0);
    grid->addWidget(edtBegin, 0, 1);
    grid->addWidget(lblTo, 0, 2, Qt::AlignCenter);
    grid->addWidget(edtEnd, 0, 3);
    grid->addWidget(chkDeliveryNO, 0, 5);
    grid->addWidget(edtDeliveryNO, 0, 6, 1, 2);
    grid->addWidget(chkCustomerName, 1, 0);
    grid->addWidget(cbbCustomerName, 1, 1, 1, 3);
    grid->addWidget(imgRefreshCustomerName, 1, 4);
    grid->addWidget(chkCreateRealName, 1, 5);
    grid->addWidget(cbbCreateRealName, 1, 6);
    grid->addWidget(imgRefreshCreateRealName, 1, 7);
    grid->addWidget(lblShowStyle, 2, 0);
    grid->addWidget(cbbShowStyle, 2, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnExportExcel);
    buttons->addWidget(btnStat);
    // The stretch pushes both buttons to the right end of columns 5 to 7.
    grid->addLayout(buttons, 2, 5, 1, 3);
    grid->setColumnStretch(6, 1);
    grid->setColumnMinimumWidth(4, 24);
    grid->setColumnStretch(8, 2);

    // Focus moves row by row, but 统计 comes before 导出Excel even though it is drawn to its right.
    setTabOrder(chkDeliveryDate, edtBegin);
    setTabOrder(edtBegin, edtEnd);
    setTabOrder(edtEnd, chkDeliveryNO);
    setTabOrder(chkDeliveryNO, edtDeliveryNO);
    setTabOrder(edtDeliveryNO, chkCustomerName);
    setTabOrder(chkCustomerName, cbbCustomerName);
    setTabOrder(cbbCustomerName, imgRefreshCustomerName);
    setTabOrder(imgRefreshCustomerName, chkCreateRealName);
    setTabOrder(chkCreateRealName, cbbCreateRealName);
    setTabOrder(cbbCreateRealName, imgRefreshCreateRealName);
    setTabOrder(imgRefreshCreateRealName, cbbShowStyle);
    setTabOrder(cbbShowStyle, btnStat);
    setTabOrder(btnStat, btnExportExcel);

    restoreOptions();

    // Connected after the restore, so restoring writes nothing back.
    connect(chkDeliveryDate, &QCheckBox::toggled, this, &StatConditionPanel::chkDeliveryDateClick);
    connect(chkDeliveryNO, &QCheckBox::toggled, this, &StatConditionPanel::chkDeliveryNOClick);
    connect(chkCustomerName, &QCheckBox::toggled, this, &StatConditionPanel::chkCustomerNameClick);
    connect(chkCreateRealName, &QCheckBox::toggled, this, &StatConditionPanel::chkCreateRealNameClick);
    connect(cbbShowStyle, &QComboBox::currentIndexChanged, this, &StatConditionPanel::cbbShowStyleChange);
    connect(imgRefreshCustomerName, &QToolButton::clicked, this, &StatConditionPanel::imgRefreshCustomerNameClick);
    connect(imgRefreshCreateRealName, &QToolButton::clicked, this, &StatConditionPanel::imgRefreshCreateRealNameClick);
}

void StatConditionPanel::restoreOptions()
{
    int style = IniHelper::ReadIniInteger(Main, KeyShowStyle, 0);
    if (style < 0 || style >= StatChart::StyleCount)
        style = 0; // a hand-edited index out of range shows the list
    // No handler is connected yet. An index reset here, such as one for a style that addStyle
    // appends later, therefore stays stored, and addStyle can still find it.
    cbbShowStyle->setCurrentIndex(style);
    // Export writes the list, so it is offered only in the Values style.
    btnExportExcel->setEnabled(style == StatChart::Values);

    // The period is not saved. Each opening starts at the 1st of the current month and ends today,
    // so on the 17th it covers the 1st to the 17th.
    const QDate today = Clock::today();
    edtBegin->setDate(QDate(today.year(), today.month(), 1));
    edtEnd->setDate(today);

    // An unsaved check box defaults to on. The controls behind each box are enabled by hand to
    // match, because the toggled handlers that would do it are not connected yet.
    chkDeliveryDate->setChecked(IniHelper::ReadIniBool(Main, KeyDate, true));
    edtBegin->setEnabled(chkDeliveryDate->isChecked());
    edtEnd->setEnabled(chkDeliveryDate->isChecked());
    chkDeliveryNO->setChecked(IniHelper::ReadIniBool(Main, KeyNO, true));
    edtDeliveryNO->setEnabled(chkDeliveryNO->isChecked());
    chkCustomerName->setChecked(IniHelper::ReadIniBool(Main, KeyCustomer, true));
    cbbCustomerName->setEnabled(chkCustomerName->isChecked());
    imgRefreshCustomerName->setEnabled(chkCustomerName->isChecked());
    GlobalHelper::BindCustomerNames(cbbCustomerName);
    chkCreateRealName->setChecked(IniHelper::ReadIniBool(Main, KeyCreator, true));
    cbbCreateRealName->setEnabled(chkCreateRealName->isChecked());
    imgRefreshCreateRealName->setEnabled(chkCreateRealName->isChecked());
    GlobalHelper::BindUserRealNames(cbbCreateRealName);
}

// Dates and number are read even when their boxes are off, and the use flags decide which ones
// conditionSql applies. A combo with no current item gives an empty name, which conditionSql
// treats as no filter.
StatConditions StatConditionPanel::conditions() const
{
    StatConditions c;
    c.useDate = chkDeliveryDate->isChecked();
    c.begin = edtBegin->date();
    c.end = edtEnd->date();
    c.useNo = chkDeliveryNO->isChecked();
    c.deliveryNo = edtDeliveryNO->text();
    c.useCustomer = chkCustomerName->isChecked();
    c.customerName = cbbCustomerName->currentIndex() >= 0 ? cbbCustomerName->currentText() : QString();
    c.useCreator = chkCreateRealName->isChecked();
    c.createRealName = cbbCreateRealName->currentIndex() >= 0 ? cbbCreateRealName->currentText() : QString();
    return c;
}

// Values 0 to StyleCount - 1 are the StatChart styles, and a higher index is a style appended by
// addStyle.
int StatConditionPanel::showStyle() const
{
    return cbbShowStyle->currentIndex();
}

// Each check-box handler mirrors restoreOptions for its own box and writes the new state
// immediately.
void StatConditionPanel::chkDeliveryDateClick()
{
    const bool on = chkDeliveryDate->isChecked();
    edtBegin->setEnabled(on);
    edtEnd->setEnabled(on);
    IniHelper::WriteIniBool(Main, KeyDate, on);
}

void StatConditionPanel::chkDeliveryNOClick()
{
    edtDeliveryNO->setEnabled(chkDeliveryNO->isChecked());
    IniHelper::WriteIniBool(Main, KeyNO, chkDeliveryNO->isChecked());
}

void StatConditionPanel::chkCustomerNameClick()
{
    const bool on = chkCustomerName->isChecked();
    cbbCustomerName->setEnabled(on);
    imgRefreshCustomerName->setEnabled(on);
    IniHelper::WriteIniBool(Main, KeyCustomer, on);
}

void StatConditionPanel::chkCreateRealNameClick()
{
    const bool on = chkCreateRealName->isChecked();
    cbbCreateRealName->setEnabled(on);
    imgRefreshCreateRealName->setEnabled(on);
    IniHelper::WriteIniBool(Main, KeyCreator, on);
}

void StatConditionPanel::addStyle(const QString &name)
{
    // With signals blocked, neither adding nor selecting the new item runs cbbShowStyleChange. The
    // stored index is therefore not overwritten, and no showStyleChanged is emitted.
    const QSignalBlocker quiet(cbbShowStyle);
    cbbShowStyle->addItem(name);
    LanguageHelper::TranslateItems(cbbShowStyle); // reworded with the window's other texts
    // Only the item just appended is compared. With six common styles, the first added style is
    // index 6, and a stored 6 selects it.
    if (IniHelper::ReadIniInteger(Main, KeyShowStyle, 0) == cbbShowStyle->count() - 1) {
        cbbShowStyle->setCurrentIndex(cbbShowStyle->count() - 1);
        btnExportExcel->setEnabled(false);
    }
}

// Reached only by user changes after construction. Each one is stored, and the export button
// follows it before the window is told.
void StatConditionPanel::cbbShowStyleChange(int index)
{
    IniHelper::WriteIniInteger(Main, KeyShowStyle, index);
    btnExportExcel->setEnabled(index == StatChart::Values);
    emit showStyleChanged(index);
}

// Rebinds the list so that names added since the panel opened can be chosen.
void StatConditionPanel::imgRefreshCustomerNameClick()
{
    GlobalHelper::BindCustomerNames(cbbCustomerName);
}

void StatConditionPanel::imgRefreshCreateRealNameClick()
{
    GlobalHelper::BindUserRealNames(cbbCreateRealName);
}
