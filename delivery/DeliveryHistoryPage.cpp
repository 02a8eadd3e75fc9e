/*
 * Shows stored notes in a table backed by a paging model, filtered by a period and a note kind
 * whose choices are kept in the ini file. Print, preview, picture and return actions on the chosen
 * note leave as signals carrying the chosen template name; edit and delete first check for an
 * administrator, and delete runs here through DeliveryStore. Notes stored by the entry tab arrive
 * through showStoredNote. While the page is hidden, notes added to an all-notes list are only
 * counted, and takeInStored brings them in before the selection is read or the page is shown. A
 * timer runs only while the page is visible and reloads when the model reports a newer highest ID
 * or a failed read.
 */
#include "DeliveryHistoryPage.h"

#include "ADOHelper.h"
#include "DeliveryListModel.h"
#include "DeliveryPeriod.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LanguageHelper.h"
#include "ListGrid.h"
#include "TemplateChoice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

DeliveryHistoryPage::DeliveryHistoryPage(QWidget *parent) : QWidget(parent), m_model(new DeliveryListModel(this))
{
    setObjectName(QStringLiteral("tsHistory"));
    buildUi();
    connect(m_cbbListFilter, &QComboBox::activated, this, &DeliveryHistoryPage::cbbListFilterChange);
    connect(m_cbbKindFilter, &QComboBox::activated, this, [this](int index) {
        LoadDeliveryList();
        IniHelper::WriteIniInteger(QStringLiteral("Main"), QStringLiteral("DeliveryListKind"), index);
    });
    connect(m_imgRefreshTemplate, &QToolButton::clicked, this, &DeliveryHistoryPage::LoadTemplateNames);
    // m_loadingTemplates is set while LoadTemplateNames refills the box, so the index changes
    // caused by refilling are not remembered as the user's choice; an index of -1 (an empty box)
    // is never stored.
    connect(m_cbbTemplate, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_loadingTemplates && i >= 0)
            TemplateChoice::remember(m_cbbTemplate->itemText(i), i);
    });
    connect(m_btnPreview, &QPushButton::clicked, this, [this] { printSelected(true); });
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { printSelected(false); });
    connect(m_sgList, &QTableView::doubleClicked, this, &DeliveryHistoryPage::editSelected);
    // 打印 is the page's default button; outside a dialog Enter on the list
    // is what presses it.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        // WidgetShortcut fires only while the list has focus; both the main Return key and the
        // keypad Enter are bound.
        auto *enter = new QShortcut(QKeySequence(key), m_sgList, nullptr, nullptr, Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, m_btnPrint, &QPushButton::click);
    }
    // Each reload and each inserted note changes the count, so the caption is worded again from
    // caption().
    connect(m_model, &DeliveryListModel::reloaded, this, [this] { emit captionChanged(caption()); });
    // The model sends this after a page read fails and the list has been emptied; the red label
    // then stays until a reload succeeds.
    connect(m_model, &DeliveryListModel::pageReadFailed, this, [this] { m_lblListState->setVisible(true); });
    // Notes other PCs store show up without asking: a cheap look every half
    // minute while the list is in view, and 刷新 (F5) reads it at once.
    m_tmrRefresh = new QTimer(this);
    m_tmrRefresh->setObjectName(QStringLiteral("tmrRefresh"));
    // RefreshSeconds is 30, so 30000 ms; the timer is started only in showEvent and stopped in
    // hideEvent.
    m_tmrRefresh->setInterval(RefreshSeconds * 1000);
    connect(m_tmrRefresh, &QTimer::timeout, this, &DeliveryHistoryPage::refreshIfChanged);
    connect(m_btnRefresh, &QPushButton::clicked, this, &DeliveryHistoryPage::LoadDeliveryList);
    // WidgetWithChildrenShortcut makes F5 work anywhere on the page, and clicking the button keeps
    // it on the same path as the mouse.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, m_btnRefresh, &QPushButton::click);
    LanguageHelper::TranslateForm(this);
}

void DeliveryHistoryPage::buildUi()
{
    m_cbbTemplate = new QComboBox;
    m_cbbTemplate->setObjectName(QStringLiteral("cbbTemplate"));
    m_cbbTemplate->setMinimumWidth(200);
    m_imgRefreshTemplate = new QToolButton;
    m_imgRefreshTemplate->setObjectName(QStringLiteral("imgRefreshTemplate"));
    m_imgRefreshTemplate->setText(QStringLiteral("⟳"));
    m_imgRefreshTemplate->setToolTip(QStringLiteral("刷新"));
    m_imgRefreshTemplate->setAccessibleName(QStringLiteral("刷新"));
    m_imgRefreshTemplate->setAutoRaise(true);
    m_cbbListFilter = new QComboBox;
    m_cbbListFilter->setObjectName(QStringLiteral("cbbListFilter"));
    m_cbbListFilter->addItems(DeliveryPeriod::names());
    LanguageHelper::TranslateItems(m_cbbListFilter); // chosen by position, so safe to reword
    m_cbbKindFilter = new QComboBox;
    m_cbbKindFilter->setObjectName(QStringLiteral("cbbKindFilter"));
    m_cbbKindFilter->addItems(DeliveryPeriod::kindNames());
    m_cbbKindFilter->setAccessibleName(QStringLiteral("单据类型"));
    LanguageHelper::TranslateItems(m_cbbKindFilter);
    m_btnPreview = new QPushButton(QStringLiteral("预览"));
    m_btnPreview->setObjectName(QStringLiteral("btnPreview"));
    m_btnPrint = new QPushButton(QStringLiteral("打印"));
    m_btnPrint->setObjectName(QStringLiteral("btnPrint"));
    m_btnPrint->setDefault(true);
    m_btnPrint->setToolTip(QStringLiteral("在列表中按 Enter"));
    m_btnRefresh = new QPushButton(QStringLiteral("刷新"));
    m_btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    m_btnRefresh->setToolTip(QStringLiteral("F5"));
    m_lblListState = new QLabel(QStringLiteral("无法读取送货单记录（连接不上数据库）。按【刷新】(F5) 重试。"));
    m_lblListState->setObjectName(QStringLiteral("lblListState"));
    m_lblListState->setStyleSheet(QStringLiteral("color: #b00000"));
    m_lblListState->setVisible(false);
    for (QPushButton *b : {m_btnRefresh, m_btnPreview, m_btnPrint}) {
        b->setAccessibleName(b->text());
        b->setMinimumWidth(90);
    }
    auto *lblTemplate = new QLabel(QStringLiteral("打印模板"));
    lblTemplate->setObjectName(QStringLiteral("lblTemplate"));
    lblTemplate->setBuddy(m_cbbTemplate);
    m_cbbTemplate->setAccessibleName(lblTemplate->text());
    auto *lblFilter = new QLabel(QStringLiteral("显示范围"));
    lblFilter->setObjectName(QStringLiteral("lblListFilter"));
    lblFilter->setBuddy(m_cbbListFilter);
    m_cbbListFilter->setAccessibleName(lblFilter->text());

    m_sgList = new QTableView;
    m_sgList->setObjectName(QStringLiteral("sgList"));
    m_sgList->setAccessibleName(QStringLiteral("送货单记录"));
    m_sgList->setToolTip(QStringLiteral("双击修改送货单"));
    m_sgList->setModel(m_model);
    m_sgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sgList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sgList->setAlternatingRowColors(true);
    m_sgList->verticalHeader()->hide();
    m_sgList->verticalHeader()->setDefaultSectionSize(30);
    m_sgList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One width per model column in logical order; setColumnWidth uses logical indexes, so moving
    // the kind section below keeps these widths.
    const int widths[] = {50, 130, 175, 90, 200, 80, 100, 150, 120, 80, 70};
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_sgList->setColumnWidth(c, widths[c]);
    // The kind is read with the number: shown beside it.
    m_sgList->horizontalHeader()->moveSection(DeliveryListModel::Kind, DeliveryListModel::DeliveryNO + 1);
    m_sgList->horizontalHeader()->setStretchLastSection(true);
    ListGrid::keepHeadingsWhole(m_sgList);

    m_pmList = new QMenu(this);
    m_pmList->setObjectName(QStringLiteral("pmList"));
    auto add = [this](const char *name, const QString &text, auto slot) {
        QAction *a = m_pmList->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("mniPrintDelivery", QStringLiteral("打印选中收据(&P)"), [this] { printSelected(false); });
    add("mniPreviewDelivery", QStringLiteral("预览选中收据(&V)"), [this] { printSelected(true); });
    add("mniSavePicture", QStringLiteral("保存为图片(&S)…"), [this] {
        if (const QString no = numberToPrint(); !no.isEmpty())
            emit savePictureRequested(no, templateName());
    });
    add("mniCopyPicture", QStringLiteral("复制为图片(&I)"), [this] {
        if (const QString no = numberToPrint(); !no.isEmpty())
            emit copyPictureRequested(no, templateName());
    });
    m_pmList->addSeparator();
    add("mniEditDelivery", QStringLiteral("修改选中收据(&E)"), [this] { editSelected(); });
    add("mniDeleteDelivery", QStringLiteral("删除选中收据(&D)"), [this] { deleteSelected(); });
    // Unlike printing, an empty selection here just does nothing, with no hint.
    add("mniReturnDelivery", QStringLiteral("按原单退货(&R)"), [this] {
        const QString no = selectedNumber();
        if (!no.isEmpty())
            emit returnRequested(no);
    });
    m_pmList->addSeparator();
    add("mniDeleteAllDelivery", QStringLiteral("删除所有收据(&C)"), [this] { deleteAll(); });
    // The menu pops up at the click point, mapped from the viewport's coordinates to the screen.
    m_sgList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_sgList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_pmList->popup(m_sgList->viewport()->mapToGlobal(p)); });

    auto *bar = new QHBoxLayout;
    bar->addWidget(lblTemplate);
    bar->addWidget(m_cbbTemplate);
    bar->addWidget(m_imgRefreshTemplate);
    bar->addSpacing(24);
    bar->addWidget(lblFilter);
    bar->addWidget(m_cbbListFilter);
    bar->addWidget(m_cbbKindFilter);
    bar->addWidget(m_btnRefresh);
    bar->addSpacing(12);
    bar->addWidget(m_lblListState);
    bar->addStretch(1);
    bar->addWidget(m_btnPreview);
    bar->addWidget(m_btnPrint);
    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(m_sgList, 1);
}

void DeliveryHistoryPage::prepare()
{
    LoadTemplateNames();
    const int filter = IniHelper::ReadIniInteger(QStringLiteral("Main"), QStringLiteral("DeliveryListFilter"), 0);
    // A stored value outside 0..2 falls back to the first entry.
    m_cbbListFilter->setCurrentIndex(filter >= 0 && filter <= 2 ? filter : 0);
    const int kind = IniHelper::ReadIniInteger(QStringLiteral("Main"), QStringLiteral("DeliveryListKind"), 0);
    m_cbbKindFilter->setCurrentIndex(kind >= 0 && kind <= 2 ? kind : 0);
    LoadDeliveryList();
}

void DeliveryHistoryPage::LoadTemplateNames()
{
    m_loadingTemplates = true;
    GlobalHelper::BindTemplateNames(m_cbbTemplate);
    QStringList names;
    for (int k = 0; k < m_cbbTemplate->count(); ++k)
        names << m_cbbTemplate->itemText(k);
    // The remembered template is looked up among the names just bound; -1 leaves whatever index
    // the binding chose.
    const int i = TemplateChoice::chosenIndex(names);
    if (i >= 0)
        m_cbbTemplate->setCurrentIndex(i);
    m_loadingTemplates = false;
}

void DeliveryHistoryPage::LoadDeliveryList()
{
    // The reload counts every stored note, including those only counted while the page was hidden.
    m_storedWhileHidden = 0; // counted again
    // qMax turns "no current item" (-1) into 0. The kind index is shifted down by one, so the
    // first entry reaches the model as -1 and the second as 0; periodText undoes this with +1.
    m_model->reload(qMax(0, m_cbbListFilter->currentIndex()), qMax(0, m_cbbKindFilter->currentIndex()) - 1);
    m_lblListState->setVisible(m_model->readFailed());
    // Row 0 is selected right here, so no deferred selection is left over.
    m_newestPending = false;
    if (m_model->rowCount() > 0)
        m_sgList->selectRow(0);
}

void DeliveryHistoryPage::refreshIfChanged()
{
    // A failed list also retries on every tick, so the page recovers once the database answers
    // again.
    if (!m_model->outdated() && !m_model->readFailed())
        return;
    // The note the user had chosen stays chosen when it is still listed
    // where it was (new notes come in above it).
    const QString chosen = selectedNumber();
    // With no current row, the search starts at row 0.
    const int row = qMax(0, m_sgList->currentIndex().row());
    LoadDeliveryList();
    if (chosen.isEmpty())
        return;
    const int count = m_model->rowCount();
    // New notes only push the chosen note down, so one page of rows from its old place is
    // searched. For example, a note at row 5 with three notes added is found at row 8. If it is
    // not found, row 0 stays selected from LoadDeliveryList.
    for (int r = row; r < qMin(count, row + DeliveryListModel::PageSize); ++r)
        if (m_model->deliveryNo(r) == chosen) {
            m_sgList->selectRow(r);
            return;
        }
}

void DeliveryHistoryPage::showStoredNote(bool added)
{
    // Reading the new row and moving the rows of a list nobody sees would
    // only slow the store down.
    if (added && !isVisible() && DeliveryPeriod::isEverything(m_model->bounds())) {
        ++m_storedWhileHidden;
        m_newestPending = true;
        emit captionChanged(caption());
        return;
    }
    // Earlier hidden additions are taken in first, so the model's newest ID is current before this
    // note is handled.
    takeInStored();
    m_model->noteStored(added);
    // A new current row makes the row header place all its rows again (half
    // a millisecond at a million notes); behind its tab the list waits.
    m_newestPending = !isVisible();
    if (!m_newestPending && m_model->rowCount() > 0)
        m_sgList->selectRow(0);
}

void DeliveryHistoryPage::takeInStored() const
{
    // The method is const because selectedNumber calls it; the counter is mutable for that reason.
    if (m_storedWhileHidden == 0)
        return;
    m_storedWhileHidden = 0;
    // One look takes in all of them, and any another PC stored meanwhile.
    m_model->noteStored(true);
}

void DeliveryHistoryPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Pending notes are taken in before row 0 is selected, then a refresh check runs before the
    // timer starts.
    takeInStored();
    if (m_newestPending && m_model->rowCount() > 0)
        m_sgList->selectRow(0);
    m_newestPending = false;
    refreshIfChanged();
    m_tmrRefresh->start();
}

void DeliveryHistoryPage::hideEvent(QHideEvent *event)
{
    m_tmrRefresh->stop();
    QWidget::hideEvent(event);
}

QString DeliveryHistoryPage::caption() const
{
    // Hidden additions are not in the model yet, so they are added to its count here.
    return LanguageHelper::Text(QStringLiteral("【送货单记录：%1】")).arg(m_model->noteCount() + m_storedWhileHidden);
}

void DeliveryHistoryPage::cbbListFilterChange(int index)
{
    LoadDeliveryList();
    IniHelper::WriteIniInteger(QStringLiteral("Main"), QStringLiteral("DeliveryListFilter"), index);
}

QString DeliveryHistoryPage::selectedNumber() const
{
    takeInStored();
    // With the newest selection still deferred, row 0 is what the user will see selected, so its
    // number is returned.
    if (m_newestPending)
        return m_model->rowCount() > 0 ? m_model->deliveryNo(0) : QString();
    const QModelIndex i = m_sgList->currentIndex();
    return i.isValid() ? m_model->deliveryNo(i.row()) : QString();
}

QString DeliveryHistoryPage::templateName() const { return m_cbbTemplate->currentText(); }

void DeliveryHistoryPage::editSelected()
{
    if (!GlobalHelper::IsAdmin()) {
        ADOHelper::ShowHintBox(DeliveryStore::AdminOnlyEdit);
        return;
    }
    const QString no = selectedNumber();
    if (!no.isEmpty())
        emit editRequested(no);
}

void DeliveryHistoryPage::deleteSelected()
{
    if (!GlobalHelper::IsAdmin()) {
        ADOHelper::ShowHintBox(DeliveryStore::AdminOnlyDelete);
        return;
    }
    const QString no = selectedNumber();
    if (no.isEmpty())
        return;
    if (!ADOHelper::ShowConfirmBox(QStringLiteral("确定要删除送货单【%1】吗？删除后不能恢复！").arg(no)))
        return;
    // The list is read again and notesDeleted is sent even when the delete fails, since the note
    // may have changed elsewhere.
    const DeliveryStore::Result r = DeliveryStore::DeleteNote(no);
    if (!r.ok)
        ADOHelper::ShowWarningBox(r.message);
    LoadDeliveryList();
    emit notesDeleted();
}

namespace {

// "当天单据（2026-03-31）": the period the list was read for, which is what
// the delete removes even after midnight.
QString periodText(const DeliveryPeriod::Bounds &b)
{
    // When a kind is chosen, "的" and that kind's name are added; kindNames() is indexed by kind +
    // 1 to match the combo's order.
    const QString name = DeliveryPeriod::names().value(b.filter)
                         + (b.kind == DeliveryPeriod::AnyKind ? QString()
                                                              : QStringLiteral("的") + DeliveryPeriod::kindNames().value(b.kind + 1));
    // Today shows the first 10 characters of the period's start and This Month the first 7; other
    // periods show the name alone.
    if (b.filter == DeliveryPeriod::Today)
        return name + QStringLiteral("（%1）").arg(b.period.from.left(10));
    if (b.filter == DeliveryPeriod::ThisMonth)
        return name + QStringLiteral("（%1）").arg(b.period.from.left(7));
    return name;
}

} // namespace

void DeliveryHistoryPage::deleteAll()
{
    if (!GlobalHelper::IsAdmin()) {
        ADOHelper::ShowHintBox(DeliveryStore::AdminOnlyDelete);
        return;
    }
    // The count read by the last reload, which is also the number the confirmation shows.
    const int n = m_model->noteCount();
    if (n == 0)
        return;
    // The range and the count come first: they are what the user agrees to.
    const QString text = QStringLiteral("将删除%1，共 %2 张送货单，删除后不能恢复！\r\r选【是】继续删除，选【否】取消操作")
                             .arg(periodText(m_model->bounds()))
                             .arg(n);
    // The default answer is No, so a stray Enter does not delete.
    if (!ADOHelper::ShowConfirmBox(text, /*defaultYes=*/false))
        return;
    // Exactly the notes counted: a note another PC stores meanwhile is not
    // among them and stays.
    const DeliveryStore::Result r = DeliveryStore::DeleteAll(m_model->bounds());
    if (!r.ok)
        ADOHelper::ShowWarningBox(r.message);
    else if (r.count != n)
        ADOHelper::ShowHintBox(QStringLiteral("已删除 %1 张送货单，与确认时的 %2 张不同：其间有单据被其他电脑修改或删除。")
                                   .arg(r.count)
                                   .arg(n));
    else
        ADOHelper::ShowDoneBox(QStringLiteral("已删除 %1 张送货单。").arg(r.count));
    LoadDeliveryList();
    emit notesDeleted();
}

QString DeliveryHistoryPage::numberToPrint()
{
    const QString no = selectedNumber();
    if (no.isEmpty())
        ADOHelper::ShowHintBox(QStringLiteral("请先选择要打印的送货单。"));
    return no;
}

void DeliveryHistoryPage::printSelected(bool preview)
{
    const QString no = numberToPrint();
    if (no.isEmpty())
        return;
    if (preview)
        emit previewRequested(no, templateName());
    else
        emit printRequested(no, templateName());
}
