#include "DeliveryEntryPage.h"

#include "ADOHelper.h"
#include "Clock.h"
#include "DateForms.h"
#include "DeliveryNumber.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LanguageHelper.h"
#include "ListGrid.h"
#include "Money.h"
#include "TwoDecimalValidator.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

enum Col { ColNo, ColProduct, ColUnit, ColNum, ColPrice, ColAmount, ColRemark, ColCount };

QLabel *label(const QString &name, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text);
    l->setObjectName(name);
    l->setBuddy(buddy);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    buddy->setAccessibleName(text);
    return l;
}

template <typename W>
W *named(W *w, const QString &name, const QString &accessible = QString())
{
    w->setObjectName(name);
    if (!accessible.isEmpty())
        w->setAccessibleName(accessible);
    return w;
}

QToolButton *refreshButton(const QString &name)
{
    auto *b = named(new QToolButton, name, QStringLiteral("刷新"));
    b->setToolTip(QStringLiteral("刷新"));
    b->setText(QStringLiteral("⟳"));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

DeliveryEntryPage::DeliveryEntryPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsEdit"));
    buildUi();
    InitGridHeaders();

    connect(m_cbbCustomerName, &QComboBox::currentTextChanged, this, &DeliveryEntryPage::cbbCustomerNameChange);
    connect(m_imgRefreshCustomer, &QToolButton::clicked, this, &DeliveryEntryPage::LoadCustomerNames);
    connect(m_imgRefreshRemarkMain, &QToolButton::clicked, this, [this] {
        const QString text = m_cbbRemarkMain->currentText();
        GlobalHelper::BindRecentNames(GlobalHelper::RemarkTable, m_cbbRemarkMain);
        m_cbbRemarkMain->setEditText(text);
    });
    connect(m_edtTotalMoney, &QLineEdit::textChanged, this, &DeliveryEntryPage::showTotalWords);
    connect(m_chkUpdateCurTime, &QCheckBox::clicked, this, [](bool on) {
        IniHelper::WriteIniBool(QStringLiteral("Main"), QStringLiteral("UpdateCurTime"), on);
    });
    connect(m_tmrUpdateCurTime, &QTimer::timeout, this, &DeliveryEntryPage::tmrUpdateCurTimeTimer);
    connect(m_btnOnlyAdd, &QPushButton::clicked, this, &DeliveryEntryPage::btnOnlyAddClick);
    connect(m_btnAddAndPrint, &QPushButton::clicked, this, &DeliveryEntryPage::btnAddAndPrintClick);
    connect(m_btnEdit, &QPushButton::clicked, this, &DeliveryEntryPage::btnEditClick);
    connect(m_btnClean, &QPushButton::clicked, this, &DeliveryEntryPage::btnCleanClick);

    connect(m_sgAdd, &ListGrid::cellClicked, this, &DeliveryEntryPage::sgAddClickCell);
    connect(m_sgAdd, &ListGrid::editorCreated, this, &DeliveryEntryPage::onEditorCreated);
    connect(m_sgAdd, &ListGrid::cellEdited, this, [this](int, int col) {
        if (col == ColNum || col == ColPrice)
            recalc();
    });
    connect(m_sgAdd, &ListGrid::keyPressed, this, [this](QKeyEvent *e) {
        // Enter takes the picker's row while the picker is open; otherwise it
        // moves on like Tab, so a whole note can be typed without the mouse.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (m_sgSelectProduct->isVisible())
                takeProduct();
            else
                moveToNextCell();
            e->accept();
        } else if (e->key() == Qt::Key_Escape && m_sgSelectProduct->isVisible()) {
            hidePicker();
            e->accept();
        } else if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && m_sgSelectProduct->isVisible()) {
            const int r = m_sgSelectProduct->currentRow() + (e->key() == Qt::Key_Down ? 1 : -1);
            if (r >= 1 && r < m_sgSelectProduct->rows())
                m_sgSelectProduct->setCurrentCell(r, 2);
            e->accept();
        } else if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier &&
                   !m_sgSelectProduct->isVisible()) {
            // Delete on a line (not in its editor) empties it, as the menu's
            // "清空选中行数据" does: the keyboard way out of a line begun by mistake.
            const int r = m_sgAdd->currentRow();
            if (r >= 1)
                cleanRows(r, r);
            e->accept();
        }
    });
    connect(m_sgSelectProduct, &ListGrid::cellClicked, this, [this](int row, int) {
        if (row >= 1)
            takeProduct();
    });
    // Products listed as the picker is scrolled get their last price too.
    connect(m_sgSelectProduct->gridModel(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first) {
                m_lastPrices.annotate(m_sgSelectProduct, m_cbbCustomerName->currentText(), first + 1);
            });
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
    auto *printShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(printShortcut, &QShortcut::activated, m_btnAddAndPrint, &QPushButton::click);

    LanguageHelper::TranslateForm(this);
}

void DeliveryEntryPage::buildUi()
{
    m_cbbCustomerName = named(new QComboBox, QStringLiteral("cbbCustomerName"));
    m_cbbCustomerName->setEditable(true);
    m_cbbCustomerName->setInsertPolicy(QComboBox::NoInsert);
    m_cbbCustomerName->setToolTip(QStringLiteral("可输入【助记码】或【客户名称】快速查询"));
    m_cbbCustomerName->setMinimumWidth(220);
    m_imgRefreshCustomer = refreshButton(QStringLiteral("imgRefreshCustomer"));
    m_edtCustomerRealName = named(new QLineEdit, QStringLiteral("edtCustomerRealName"));
    m_edtCustomerPhone = named(new QLineEdit, QStringLiteral("edtCustomerPhone"));
    m_edtCustomerAddress = named(new QLineEdit, QStringLiteral("edtCustomerAddress"));
    m_edtDeliveryNO = named(new QLineEdit(QStringLiteral("000001")), QStringLiteral("edtDeliveryNO"));
    m_edtDeliveryNO->setReadOnly(true);
    m_edtDeliveryNO->setToolTip(QStringLiteral("单击: 获取最新收据编号\r\n双击: 重新设置收据编号"));
    m_edtDeliveryNO->installEventFilter(this);
    QFont bold = m_edtDeliveryNO->font();
    bold.setBold(true);
    m_edtDeliveryNO->setFont(bold);
    m_edtDeliveryDate = named(new QDateEdit, QStringLiteral("edtDeliveryDate"));
    DateForms::setEditorForm(m_edtDeliveryDate, DateForms::Kind::Date);
    m_edtDeliveryDate->setCalendarPopup(true);
    m_stmpckrDeliveryTime = named(new QTimeEdit, QStringLiteral("stmpckrDeliveryTime"), QStringLiteral("送货时间"));
    DateForms::setEditorForm(m_stmpckrDeliveryTime, DateForms::Kind::Time);
    m_chkUpdateCurTime = named(new QCheckBox(QStringLiteral("当前时间")), QStringLiteral("chkUpdateCurTime"));
    m_chkUpdateCurTime->setToolTip(QStringLiteral("选择后将会自动更新当前时间！"));
    m_edtTotalMoneyBig = named(new QLineEdit(QStringLiteral("零元零角零分")), QStringLiteral("edtTotalMoneyBig"));
    // Read-only and out of the tab order rather than greyed out: the total is
    // what the user checks before storing, so it must stay legible.
    m_edtTotalMoneyBig->setReadOnly(true);
    m_edtTotalMoneyBig->setFocusPolicy(Qt::NoFocus);
    m_edtTotalMoney = named(new QLineEdit(QStringLiteral("0.00")), QStringLiteral("edtTotalMoney"));
    m_edtTotalMoney->setReadOnly(true);
    m_edtTotalMoney->setFocusPolicy(Qt::NoFocus);
    m_edtTotalMoney->setAlignment(Qt::AlignRight);
    m_edtTotalMoney->setFont(bold);
    m_cbbRemarkMain = named(new QComboBox, QStringLiteral("cbbRemarkMain"));
    m_cbbRemarkMain->setEditable(true);
    m_cbbRemarkMain->setInsertPolicy(QComboBox::NoInsert);
    m_cbbRemarkMain->setToolTip(QStringLiteral("当收据模板不支持每个产品分别备注时使用"));
    m_imgRefreshRemarkMain = refreshButton(QStringLiteral("imgRefreshRemarkMain"));
    m_edtCreateRealName = named(new QLineEdit, QStringLiteral("edtCreateRealName"));
    m_edtCreateRealName->setReadOnly(true);
    m_edtCreateRealName->setFocusPolicy(Qt::NoFocus);
    m_btnOnlyAdd = named(new QPushButton(QStringLiteral("新增")), QStringLiteral("btnOnlyAdd"));
    m_btnOnlyAdd->setToolTip(QStringLiteral("Ctrl+S"));
    m_btnAddAndPrint = named(new QPushButton(QStringLiteral("新增并打印")), QStringLiteral("btnAddAndPrint"));
    m_btnAddAndPrint->setDefault(true);
    m_btnAddAndPrint->setToolTip(QStringLiteral("Ctrl+P, Ctrl+Enter"));
    m_btnClean = named(new QPushButton(QStringLiteral("清空")), QStringLiteral("btnClean"));
    m_btnEdit = named(new QPushButton(QStringLiteral("修改")), QStringLiteral("btnEdit"));
    m_btnEdit->setEnabled(false);
    m_btnEdit->setToolTip(QStringLiteral("Ctrl+S, Ctrl+Enter"));
    for (QPushButton *b : {m_btnOnlyAdd, m_btnAddAndPrint, m_btnClean, m_btnEdit}) {
        b->setAccessibleName(b->text());
        b->setMinimumWidth(96);
    }
    m_lblMsg = named(new QLabel(LanguageHelper::Hint(QStringLiteral("提示:"))), QStringLiteral("lblMsg"));
    m_lblEditMode = named(new QLabel, QStringLiteral("lblEditMode"));
    m_lblEditMode->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    m_lblEditMode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblEditMode->hide();
    m_msgTimer = new QTimer(this);
    m_msgTimer->setSingleShot(true);
    m_msgTimer->setInterval(5000);

    m_sgAdd = named(new ListGrid, QStringLiteral("sgAdd"), QStringLiteral("送货明细"));
    m_sgSelectProduct = named(new ListGrid(this), QStringLiteral("sgSelectProduct"), QStringLiteral("选择产品"));
    m_sgSelectProduct->setToolTip(QStringLiteral("按ESC: 关闭"));
    m_sgSelectProduct->setFocusPolicy(Qt::NoFocus);
    m_sgSelectProduct->setFrameShape(QFrame::Box);
    m_sgSelectProduct->hide();

    m_pmAdd = named(new QMenu(this), QStringLiteral("pmAdd"));
    QAction *cleanRow = m_pmAdd->addAction(QStringLiteral("清空选中行数据(&D)"));
    cleanRow->setObjectName(QStringLiteral("mnCleanSGInput"));
    cleanRow->setShortcut(QKeySequence(Qt::Key_Delete)); // shown in the menu; the grid handles the key itself
    cleanRow->setShortcutContext(Qt::WidgetShortcut);
    QAction *cleanAll = m_pmAdd->addAction(QStringLiteral("清空所有行数据(&C)"));
    cleanAll->setObjectName(QStringLiteral("mnCleanSGAllInput"));
    connect(cleanRow, &QAction::triggered, this, [this] {
        const int r = m_sgAdd->currentRow();
        if (r >= 1)
            cleanRows(r, r);
    });
    connect(cleanAll, &QAction::triggered, this, [this] { cleanRows(1, LineRows); });
    m_sgAdd->setContextMenuPolicy(Qt::CustomContextMenu);

    m_tmrUpdateCurTime = new QTimer(this);
    m_tmrUpdateCurTime->setObjectName(QStringLiteral("tmrUpdateCurTime"));
    m_tmrUpdateCurTime->setInterval(1000);
    m_tmrUpdateCurTime->start();

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    auto *customerBox = new QHBoxLayout;
    customerBox->setSpacing(2);
    customerBox->addWidget(m_cbbCustomerName, 1);
    customerBox->addWidget(m_imgRefreshCustomer);
    g->addWidget(label(QStringLiteral("lblCustomerName"), QStringLiteral("客户名称"), m_cbbCustomerName), 0, 0);
    g->addLayout(customerBox, 0, 1);
    g->addWidget(label(QStringLiteral("lblCustomerRealName"), QStringLiteral("联系人"), m_edtCustomerRealName), 0, 2);
    g->addWidget(m_edtCustomerRealName, 0, 3);
    g->addWidget(label(QStringLiteral("lblDeliveryNOCaption"), QStringLiteral("送货单号"), m_edtDeliveryNO), 0, 4);
    g->addWidget(m_edtDeliveryNO, 0, 5, 1, 2);

    g->addWidget(label(QStringLiteral("lblCustomerAddress"), QStringLiteral("送货地址"), m_edtCustomerAddress), 1, 0);
    g->addWidget(m_edtCustomerAddress, 1, 1);
    g->addWidget(label(QStringLiteral("lblCustomerPhone"), QStringLiteral("客户电话"), m_edtCustomerPhone), 1, 2);
    g->addWidget(m_edtCustomerPhone, 1, 3);
    g->addWidget(label(QStringLiteral("lblDeliveryDate"), QStringLiteral("送货日期"), m_edtDeliveryDate), 1, 4);
    auto *when = new QHBoxLayout;
    when->addWidget(m_edtDeliveryDate);
    when->addWidget(m_stmpckrDeliveryTime);
    when->addWidget(m_chkUpdateCurTime);
    g->addLayout(when, 1, 5, 1, 2);

    auto *line = named(new QFrame, QStringLiteral("bvlSeparator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    g->addWidget(line, 2, 0, 1, 7);

    g->addWidget(label(QStringLiteral("lblTotalMoneyBig"), QStringLiteral("合计金额"), m_edtTotalMoneyBig), 3, 0);
    g->addWidget(m_edtTotalMoneyBig, 3, 1);
    g->addWidget(label(QStringLiteral("lblTotalMoney"), QStringLiteral("合计小写"), m_edtTotalMoney), 3, 2);
    g->addWidget(m_edtTotalMoney, 3, 3);
    g->addWidget(m_btnOnlyAdd, 3, 5);
    g->addWidget(m_btnAddAndPrint, 3, 6);

    auto *remarkBox = new QHBoxLayout;
    remarkBox->setSpacing(2);
    remarkBox->addWidget(m_cbbRemarkMain, 1);
    remarkBox->addWidget(m_imgRefreshRemarkMain);
    g->addWidget(label(QStringLiteral("lblRemarkMain"), QStringLiteral("送货单备注"), m_cbbRemarkMain), 4, 0);
    g->addLayout(remarkBox, 4, 1);
    g->addWidget(label(QStringLiteral("lblCreateRealName"), QStringLiteral("制单人员"), m_edtCreateRealName), 4, 2);
    g->addWidget(m_edtCreateRealName, 4, 3);
    g->addWidget(m_lblEditMode, 3, 4, 2, 1);
    g->addWidget(m_btnClean, 4, 5);
    g->addWidget(m_btnEdit, 4, 6);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 1);
    g->setColumnStretch(6, 1);

    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addWidget(m_sgAdd, 1);
    v->addWidget(m_lblMsg);

    // What is typed for every note comes first; the date and time (which
    // follow the clock) and the buttons after the grid.
    const QList<QWidget *> order = {m_cbbCustomerName, m_edtCustomerRealName, m_edtCustomerPhone,
                                    m_edtCustomerAddress, m_cbbRemarkMain, m_sgAdd, m_edtDeliveryDate,
                                    m_stmpckrDeliveryTime, m_chkUpdateCurTime, m_edtDeliveryNO,
                                    m_btnAddAndPrint, m_btnOnlyAdd, m_btnEdit, m_btnClean};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void DeliveryEntryPage::InitGridHeaders()
{
    m_sgAdd->setColumns(ColCount);
    m_sgAdd->setHeadings({QStringLiteral("序号"), QStringLiteral("名称及规格"), QStringLiteral("单位"),
                          QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"),
                          QStringLiteral("明细备注")});
    m_sgAdd->setRows(LineRows + 1);
    m_sgAdd->setColumnWidths({50, 300, 100, 100, 100, 120, 150});
    m_sgAdd->setDefaultRowHeight(30);
    m_sgAdd->setFixedColumns(1);
    m_sgAdd->setEditing(true);
    m_sgAdd->setTabBetweenCells(true);
    m_sgAdd->setColumnsResizable(true);
    m_sgAdd->setColumnEditor(ColProduct, ListGrid::Editor::Text);
    m_sgAdd->setColumnEditor(ColUnit, ListGrid::Editor::Combo);
    m_sgAdd->setColumnEditor(ColNum, ListGrid::Editor::Number);
    m_sgAdd->setColumnEditor(ColPrice, ListGrid::Editor::Number);
    m_sgAdd->setColumnEditor(ColRemark, ListGrid::Editor::Combo);
    m_sgAdd->setColumnNumeric(ColNum, true);
    m_sgAdd->setColumnNumeric(ColPrice, true);
    m_sgAdd->setColumnNumeric(ColAmount, true);
    // Quantities and money stand right, as on the printed note.
    const Qt::Alignment aligns[ColCount] = {Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter,
                                            Qt::AlignRight | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                            Qt::AlignRight | Qt::AlignVCenter, Qt::AlignCenter};
    for (int c = 0; c < ColCount; ++c)
        m_sgAdd->setColumnAlignment(c, aligns[c]);
    for (int r = 1; r <= LineRows; ++r)
        m_sgAdd->setCell(r, ColNo, QString::number(r));
    m_sgAdd->setComboItems([](int, int col) {
        return col == ColUnit ? GlobalHelper::GetProductUnitNames() : GlobalHelper::GetRemarkNames();
    });
    m_sgAdd->verticalHeader()->hide();

    m_sgSelectProduct->setColumns(6);
    m_sgSelectProduct->setHeadings({QStringLiteral("序号"), QStringLiteral("助记码"), QStringLiteral("名称及规格"),
                                    QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("明细备注")});
    m_sgSelectProduct->setColumnWidths({50, 100, 300, 70, 100, 100});
    m_sgSelectProduct->setDefaultRowHeight(30);
    m_sgSelectProduct->setRowSelect(true);
    m_sgSelectProduct->verticalHeader()->hide();
    const Qt::Alignment pick[6] = {Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter,
                                   Qt::AlignCenter, Qt::AlignRight | Qt::AlignVCenter, Qt::AlignCenter};
    for (int c = 0; c < 6; ++c)
        m_sgSelectProduct->setColumnAlignment(c, pick[c]);
    m_sgSelectProduct->resize(843, 330);
    CustomerPrices::PickerColumn::setup(m_sgSelectProduct);
}

void DeliveryEntryPage::prepare()
{
    // Read once per show, not on every key that changes an amount.
    m_capitalStyle = GlobalHelper::CapitalStyleSetting();
    showTotalWords();
    setDeliveryNumber(GlobalHelper::MakeDeliveryNO());
    m_edtCreateRealName->setText(GlobalHelper::CurrentRealName);
    const QDateTime now = Clock::now();
    m_edtDeliveryDate->setDate(now.date());
    m_stmpckrDeliveryTime->setTime(now.time());
    m_chkUpdateCurTime->setChecked(IniHelper::ReadIniBool(QStringLiteral("Main"), QStringLiteral("UpdateCurTime"), true));
    GlobalHelper::BindRecentNames(GlobalHelper::RemarkTable, m_cbbRemarkMain);
    LoadCustomerNames();
    m_sgAdd->setCurrentCell(1, ColProduct);
}

void DeliveryEntryPage::showTotalWords()
{
    const auto m = Money::parse(m_edtTotalMoney->text());
    m_edtTotalMoneyBig->setText(m ? GlobalHelper::MoneyToChinese(*m, m_capitalStyle) : QString());
}

void DeliveryEntryPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The words style may have been changed in 打印设置 meanwhile; coming
    // back to the window is when that shows.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        const CapitalStyle style = GlobalHelper::CapitalStyleSetting();
        if (style != m_capitalStyle) {
            m_capitalStyle = style;
            showTotalWords();
        }
    }
}

void DeliveryEntryPage::setDeliveryNumber(const QString &number) { m_edtDeliveryNO->setText(number); }

void DeliveryEntryPage::LoadCustomerNames()
{
    const QString text = m_cbbCustomerName->currentText();
    m_lookingUp = true;
    GlobalHelper::BindCustomerNames(m_cbbCustomerName);
    m_cbbCustomerName->setEditText(text);
    m_lookingUp = false;
}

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
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->setText(details[i]);
    m_filledDetails = details;
}

QList<QLineEdit *> DeliveryEntryPage::detailFields() const
{
    return {m_edtCustomerRealName, m_edtCustomerPhone, m_edtCustomerAddress};
}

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
    if (watched == m_edtDeliveryNO) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            emit numberingRequested();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && !isEditMode())
            setDeliveryNumber(GlobalHelper::MakeDeliveryNO());
    } else if (event->type() == QEvent::KeyPress && watched == m_cbbCustomerName) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            goToFirstEmptyLine();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && watched != m_edtDeliveryNO) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_productEditor && productEditorKey(key))
            return true;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            commitEditor(watched == m_productEditor ? m_productEditor.data() : editorOf(static_cast<QWidget *>(watched)));
            moveToNextCell();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DeliveryEntryPage::onEditorCreated(QWidget *editor, int row, int col)
{
    Q_UNUSED(row);
    auto *line = qobject_cast<QLineEdit *>(editor);
    // Installed on the editor itself once the view's own filter is in place,
    // so this one sees Enter first: it commits the cell and moves on. (On a
    // drop-down's inner line edit it came after the view's filter, which had
    // already queued a commit of its own for an editor closed by then.)
    QWidget *keys = editor;
    QTimer::singleShot(0, keys, [this, keys] { keys->installEventFilter(this); });
    if (col == ColNum || col == ColPrice) {
        if (line) {
            line->setValidator(new TwoDecimalValidator(line));
            connect(line, &QLineEdit::textEdited, this, [this, line, col] {
                // The amount follows each key, as the user types.
                const int r = m_sgAdd->currentRow();
                if (r >= 1) {
                    m_sgAdd->setCell(r, col, line->text());
                    recalc();
                }
            });
        }
        return;
    }
    if (col != ColProduct || !line)
        return;
    m_productEditor = line;
    connect(line, &QLineEdit::textEdited, this, [this](const QString &t) {
        searchProducts(t);
        showPicker();
    });
}

bool DeliveryEntryPage::productEditorKey(QKeyEvent *key)
{
    if (!m_sgSelectProduct->isVisible())
        return false;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        const int step = key->key() == Qt::Key_Down ? 1 : key->key() == Qt::Key_Up ? -1
                         : key->key() == Qt::Key_PageDown ? 9 : -9;
        const int last = m_sgSelectProduct->rows() - 1;
        if (last >= 1)
            m_sgSelectProduct->setCurrentCell(qBound(1, m_sgSelectProduct->currentRow() + step, last), 2);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_sgSelectProduct->rows() > 1) {
            takeProduct();
            return true;
        }
        hidePicker();
        return false;
    case Qt::Key_Escape:
        hidePicker();
        return true;
    default:
        return false;
    }
}

QWidget *DeliveryEntryPage::editorOf(QWidget *keyTarget) const
{
    // A drop-down editor takes its keys in its line edit.
    if (qobject_cast<QComboBox *>(keyTarget->parentWidget()))
        return keyTarget->parentWidget();
    return keyTarget;
}

void DeliveryEntryPage::commitEditor(QWidget *editor)
{
    // Only an editor that still has the keyboard. Once focus has left an
    // editor the delegate has queued its own commit-and-close; closing it
    // here as well made that queued call find an editor the grid no longer
    // knew ("commitData/closeEditor called with an editor that does not
    // belong to this view"). The queued commit writes the same text.
    if (!editor || !editor->isVisible() || !editor->hasFocus() || !m_sgAdd->isEditing())
        return;
    QAbstractItemDelegate *d = m_sgAdd->itemDelegate();
    emit d->commitData(editor);
    emit d->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DeliveryEntryPage::moveToNextCell()
{
    int row = qMax(1, m_sgAdd->currentRow());
    int col = m_sgAdd->currentCol() + 1;
    if (col == ColAmount)
        ++col;
    if (col >= ColCount) {
        col = ColProduct;
        row = qMin(row + 1, int(LineRows));
    }
    m_sgAdd->setCurrentCell(row, col);
    m_sgAdd->setFocus();
}

void DeliveryEntryPage::sgAddClickCell(int row, int col)
{
    if (row < 1)
        return;
    if (col == ColProduct) {
        searchProducts(m_sgAdd->cell(row, col));
        showPicker();
    } else {
        hidePicker();
    }
}

void DeliveryEntryPage::goToFirstEmptyLine()
{
    int row = 1;
    while (row < LineRows && !m_sgAdd->cell(row, ColProduct).trimmed().isEmpty())
        ++row;
    m_sgAdd->setCurrentCell(row, ColProduct);
    m_sgAdd->setFocus();
}

void DeliveryEntryPage::searchProducts(const QString &text)
{
    GlobalHelper::SearchProducts(m_sgSelectProduct, text);
    m_lastPrices.annotate(m_sgSelectProduct, m_cbbCustomerName->currentText());
    if (m_sgSelectProduct->rows() > 1)
        m_sgSelectProduct->setCurrentCell(1, 2);
}

void DeliveryEntryPage::showPicker()
{
    // Nothing found: no empty list in the way; the typed text stays free text.
    if (m_sgSelectProduct->rows() <= 1) {
        hidePicker();
        return;
    }
    const int row = m_sgAdd->currentRow();
    if (row < 1)
        return;
    // Just below the cell being typed into, or above it when the page has no
    // room below, so the typed text stays in sight.
    const QModelIndex at = m_sgAdd->gridModel()->index(row - 1, ColProduct);
    m_sgAdd->scrollTo(at);
    const QRect cell = m_sgAdd->visualRect(at);
    const int top = m_sgAdd->viewport()->mapTo(this, cell.topLeft()).y();
    const int bottom = m_sgAdd->viewport()->mapTo(this, cell.bottomLeft()).y() + 1;
    const int rowHeight = qMax(1, m_sgSelectProduct->defaultRowHeight());
    const int frame = 2 * m_sgSelectProduct->frameWidth() + m_sgSelectProduct->horizontalHeader()->height();
    const int roomBelow = height() - bottom;
    const int roomAbove = top;
    const bool below = roomBelow >= frame + 10 * rowHeight || roomBelow >= roomAbove;
    const int fits = ((below ? roomBelow : roomAbove) - frame) / rowHeight;
    m_sgSelectProduct->setVisibleRows(qBound(1, fits, 10));
    m_sgSelectProduct->resize(qMin(843, m_sgAdd->width()), m_sgSelectProduct->height());
    m_sgSelectProduct->move(m_sgAdd->geometry().left(), below ? bottom : top - m_sgSelectProduct->height());
    m_sgSelectProduct->raise();
    m_sgSelectProduct->show();
}

void DeliveryEntryPage::hidePicker() { m_sgSelectProduct->hide(); }

void DeliveryEntryPage::takeProduct()
{
    const int pick = m_sgSelectProduct->currentRow();
    if (m_sgSelectProduct->rows() <= 1 || pick < 1)
        return;
    const QString name = m_sgSelectProduct->cell(pick, 2).trimmed();
    const QString unit = m_sgSelectProduct->cell(pick, 3).trimmed();
    if (name.isEmpty() || name == QStringLiteral("名称及规格"))
        return;
    // A customer who bought this before is charged what they paid last time.
    const CustomerPrices::Choice price = CustomerPrices::choose(
        m_cbbCustomerName->currentText(), name, unit,
        Money::parse(m_sgSelectProduct->cell(pick, 4)).value_or(Money()).toText());
    const QString remark = m_sgSelectProduct->cell(pick, 5);
    const int row = m_sgAdd->currentRow();
    if (row < 1)
        return;
    if (auto *line = qobject_cast<QLineEdit *>(m_productEditor.data())) {
        // The open editor commits the product's name rather than what was typed.
        line->setText(name);
        commitEditor(line);
    }
    m_sgAdd->setCell(row, ColProduct, name);
    m_sgAdd->setCell(row, ColUnit, unit);
    m_sgAdd->setCell(row, ColNum, QStringLiteral("1"));
    m_sgAdd->setCell(row, ColPrice, price.price);
    m_sgAdd->setCell(row, ColRemark, remark);
    hidePicker();
    recalc();
    if (!price.message.isEmpty())
        status(price.message);
    // The quantity is what the user types next.
    m_sgAdd->setCurrentCell(row, ColNum);
    m_sgAdd->setFocus();
}

void DeliveryEntryPage::recalc()
{
    QList<LineText> lines;
    lines.reserve(LineRows);
    for (int r = 1; r <= LineRows; ++r)
        lines.append({m_sgAdd->cell(r, ColNum), m_sgAdd->cell(r, ColPrice)});
    const LineTotals t = GlobalHelper::CalcLineAndTotal(lines, m_capitalStyle);
    for (int r = 1; r <= LineRows; ++r)
        m_sgAdd->setCell(r, ColAmount, t.amounts.value(r - 1));
    m_edtTotalMoney->setText(t.totalText.isEmpty() ? QStringLiteral("0.00") : t.totalText);
    status(t.ok() ? QStringLiteral("提示:") : t.message);
}

void DeliveryEntryPage::cleanRows(int first, int last)
{
    m_sgAdd->clearCells(first, last, ColProduct, ColCount - 1);
    recalc();
}

void DeliveryEntryPage::status(const QString &message) { m_lblMsg->setText(LanguageHelper::Hint(message)); }

void DeliveryEntryPage::tmrUpdateCurTimeTimer()
{
    // A loaded note keeps the date and time it was stored with.
    if (!m_chkUpdateCurTime->isChecked() || isEditMode())
        return;
    const QDateTime now = Clock::now();
    if (!m_edtDeliveryDate->hasFocus())
        m_edtDeliveryDate->setDate(now.date());
    if (!m_stmpckrDeliveryTime->hasFocus())
        m_stmpckrDeliveryTime->setTime(now.time());
}

void DeliveryEntryPage::ClearEntry()
{
    m_lookingUp = true;
    m_cbbCustomerName->setCurrentIndex(-1);
    m_cbbCustomerName->setEditText(QString());
    m_lookingUp = false;
    m_edtCustomerRealName->clear();
    m_edtCustomerPhone->clear();
    m_edtCustomerAddress->clear();
    m_filledDetails.clear();
    m_typedDetails.clear();
    m_edtTotalMoney->setText(QStringLiteral("0.00"));
    m_cbbRemarkMain->setCurrentIndex(-1);
    m_cbbRemarkMain->setEditText(QString());
    m_sgAdd->clearCells(1, LineRows, ColProduct, ColCount - 1);
    hidePicker();
    status(QStringLiteral("提示:"));
    m_sgAdd->setCurrentCell(1, ColProduct);
}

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
    for (int r = 1; r <= LineRows; ++r)
        n.lines.append({m_sgAdd->cell(r, ColProduct), m_sgAdd->cell(r, ColUnit), m_sgAdd->cell(r, ColNum),
                        m_sgAdd->cell(r, ColPrice), m_sgAdd->cell(r, ColRemark)});
    return n;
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
                    .arg(m_loadedNo)))
            return false;
        note.deliveryNo = GlobalHelper::MakeDeliveryNO();
        note.deliveryDate = Clock::now();
    }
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
    readyForNextNote(QStringLiteral("已保存送货单 %1").arg(r.deliveryNo));
    return true;
}

void DeliveryEntryPage::readyForNextNote(const QString &done)
{
    setDeliveryNumber(GlobalHelper::MakeDeliveryNO());
    ClearEntry();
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
    const DeliveryStore::Result r = DeliveryStore::UpdateNote(m_loadedNo, collectNote());
    if (!r.ok) {
        showStoreError(r.message, r.line, r.column);
        return;
    }
    emit noteStored(r.deliveryNo, false);
    endEditMode();
    readyForNextNote(QStringLiteral("已修改送货单 %1").arg(r.deliveryNo));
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
        && !ADOHelper::ShowConfirmBox(QStringLiteral("界面上的送货单明细尚未保存，清空后不能恢复。\n\n确定要清空吗？")))
        return;
    if (isEditMode()) {
        endEditMode();
        setDeliveryNumber(GlobalHelper::MakeDeliveryNO());
    }
    ClearEntry();
}

void DeliveryEntryPage::endEditMode() { setEditMode(QString()); }

void DeliveryEntryPage::setEditMode(const QString &loadedNo)
{
    m_loadedNo = loadedNo;
    const bool editing = !loadedNo.isEmpty();
    m_btnEdit->setEnabled(editing);
    // The highlighted button is what Ctrl+Enter (and Ctrl+S) does now.
    m_btnEdit->setDefault(editing);
    m_btnAddAndPrint->setDefault(!editing);
    m_lblEditMode->setText(editing ? QStringLiteral("正在修改：%1").arg(loadedNo) : QString());
    m_lblEditMode->setVisible(editing);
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
    for (int i = 0; i < n->lines.size() && i < LineRows; ++i) {
        const DeliveryLine &l = n->lines[i];
        m_sgAdd->setCell(i + 1, ColProduct, l.product);
        m_sgAdd->setCell(i + 1, ColUnit, l.unit);
        m_sgAdd->setCell(i + 1, ColNum, l.quantity);
        m_sgAdd->setCell(i + 1, ColPrice, l.price);
        m_sgAdd->setCell(i + 1, ColRemark, l.remark);
    }
    recalc();
    m_loadedKey = contentKey(collectNote());
    return true;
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

bool DeliveryEntryPage::confirmDiscard()
{
    return !hasUnsavedChanges() || ADOHelper::ShowConfirmBox(QStringLiteral("当前送货单尚未保存，是否放弃？"));
}

void DeliveryEntryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_sgSelectProduct->isVisible())
        showPicker();
}
