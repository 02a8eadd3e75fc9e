/*
 * Implements the shared master-data editing window: an edit group whose inputs are placed by
 * addField, a button row under them, and a list group fed from a TableStore. Records come from the
 * store's load() into m_rows as one flat vector of cells, listColumns() cells per record. showRows
 * filters that vector by the search text and hands it to the ListGrid, and heading clicks sort
 * m_rows in place. Add, change and delete pass through the virtual hooks readInput, confirmAdd,
 * showRecord and clearInput to the store, then reload the list. A derived constructor adds its
 * fields and buttons and must end with finishForm; change and delete act on the ID and name taken
 * by the last row click.
 */
#include "ufrmBaseForm.h"

#include "ADOHelper.h"
#include "LanguageHelper.h"
#include "LanguageNotifier.h"
#include "ListGrid.h"
#include "RowSort.h"
#include "StatusLine.h"
#include "TextLimits.h"
#include "ToolsModule.h"

#include <QGridLayout>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// The save dialog used by every export, kept in a function-local static so setExportChooser can
// replace it for all forms, before or after its first use.
TfrmBaseForm::ExportChooser &exportChooser()
{
    static TfrmBaseForm::ExportChooser f = [](QWidget *parent, const QString &caption, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, caption, suggested,
                                            QStringLiteral("Excel 2007-2010 (*.xlsx *.XLSX)"));
    };
    return f;
}

} // namespace

// Shared static state: the replacement holds for every form in the process, not only this one.
void TfrmBaseForm::setExportChooser(ExportChooser f)
{
    exportChooser() = std::move(f);
}

TfrmBaseForm::TfrmBaseForm(std::unique_ptr<TableStore> store, const QString &countText, QWidget *parent)
    : ToolWindow(parent), m_store(std::move(store)), m_countText(countText)
{
    setObjectName(QStringLiteral("frmBaseForm"));
    setWindowTitle(QStringLiteral("I'm Base Form"));
    resize(900, 620);

    // Each line of the field grid has five columns: label, input, a 16-pixel gap, label, input.
    // Columns 1 and 4, the inputs, take the extra width.
    grpCtrl = new QGroupBox(QStringLiteral("编辑"), this);
    grpCtrl->setObjectName(QStringLiteral("grpCtrl"));
    m_fieldGrid = new QGridLayout;
    m_fieldGrid->setColumnStretch(1, 1);
    m_fieldGrid->setColumnStretch(4, 1);
    m_fieldGrid->setColumnMinimumWidth(2, 16);

    lblName = MakeLabel(grpCtrl, "lblName", QStringLiteral("名称"));
    edtName = MakeEdit(grpCtrl, "edtName", QStringLiteral("名称"));
    lblMsg = MakeLabel(grpCtrl, "lblMsg", QStringLiteral("提示"));
    lblMsg->setAccessibleName(QStringLiteral("状态"));
    LanguageHelper::SetNoTranslate(lblMsg);
    btnAdd = MakeButton(grpCtrl, "btnAdd", QStringLiteral("增加"));
    btnUpdate = MakeButton(grpCtrl, "btnUpdate", QStringLiteral("修改"));
    btnDelete = MakeButton(grpCtrl, "btnDelete", QStringLiteral("删除"));
    btnClean = MakeButton(grpCtrl, "btnClean", QStringLiteral("清空"));
    btnUpdate->setEnabled(false);
    btnDelete->setEnabled(false);
    setDefaultButton(btnAdd);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addWidget(lblMsg, 1);
    for (QPushButton *b : {btnAdd, btnUpdate, btnDelete, btnClean}) {
        b->setMinimumWidth(80);
        m_buttonRow->addWidget(b);
    }
    auto *editLayout = new QVBoxLayout(grpCtrl);
    editLayout->addLayout(m_fieldGrid);
    editLayout->addLayout(m_buttonRow);

    // The caption starts at count 0; showRows rewrites it later from m_countText and m_count, and
    // finishForm reads this "0" form back after translation.
    gbList = new QGroupBox(m_countText + QStringLiteral("0"), this);
    gbList->setObjectName(QStringLiteral("gbList"));
    sgList = new ListGrid(gbList);
    sgList->setObjectName(QStringLiteral("sgList"));
    sgList->setAccessibleName(QStringLiteral("记录列表"));
    m_listTop = new QHBoxLayout;
    auto *listLayout = new QVBoxLayout(gbList);
    listLayout->addLayout(m_listTop);
    listLayout->addWidget(sgList);

    auto *main = new QVBoxLayout(this);
    main->addWidget(grpCtrl);
    main->addWidget(gbList, 1);

    tmrAutoHideMsg = new QTimer(this);
    tmrAutoHideMsg->setObjectName(QStringLiteral("tmrAutoHideMsg"));
    // The status line shows messages in lblMsg and uses the timer to fall back to its resting
    // text.
    m_status = new StatusLine(lblMsg, tmrAutoHideMsg, QStringLiteral("提示"));

    connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseForm::btnAddClick);
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmBaseForm::btnUpdateClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmBaseForm::btnDeleteClick);
    connect(btnClean, &QPushButton::clicked, this, &TfrmBaseForm::btnCleanClick);
    // A picked row loads that record into the inputs and enables change and delete.
    OnRowPicked(sgList, this, [this](int row) { sgListClick(row); });
    connect(sgList, &ListGrid::headingClicked, this, &TfrmBaseForm::sgListHeadingClick);
    // The list's caption is made here, so it follows a language switch here.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, &TfrmBaseForm::showRows);
}

// Worked example: three span-1 fields and then a span-2 field. The first lands at row 0, grid
// column 0, and the second at row 0, grid column 3. The third goes to row 1, column 0, which
// leaves m_nextCol at 1, so the span-2 field moves on to row 2 and covers grid columns 1 to 4.
void TfrmBaseForm::addField(QLabel *label, QWidget *input, int span, QWidget *extra)
{
    // A wide field never shares a line: if the left half is already taken, it starts on the next
    // row and the right half stays empty.
    if (span > 1 && m_nextCol > 0) {
        ++m_nextRow;
        m_nextCol = 0;
    }
    // Each half-line uses three grid columns (label, input, gap), so slot 1 starts at grid column
    // 3.
    const int col = m_nextCol * 3;
    m_fieldGrid->addWidget(label, m_nextRow, col);
    if (extra) {
        auto *box = new QHBoxLayout;
        box->addWidget(input, 1);
        box->addWidget(extra);
        // The extra widget shares the input's cell through a nested box, so a wide field still
        // spans its four columns.
        m_fieldGrid->addLayout(box, m_nextRow, col + 1, 1, span > 1 ? 4 : 1);
    } else {
        m_fieldGrid->addWidget(input, m_nextRow, col + 1, 1, span > 1 ? 4 : 1);
    }
    label->setBuddy(input);
    // m_inputs keeps the placement order, which finishForm turns into the tab order.
    m_inputs << input;
    capLength(label, input);
    if (span > 1 || m_nextCol == 1) {
        ++m_nextRow;
        m_nextCol = 0;
    } else {
        m_nextCol = 1;
    }
}

// A name or remark holds at most a few hundred characters: typing stops
// there, and the status line says which field is full and why.
void TfrmBaseForm::capLength(QLabel *label, QWidget *input)
{
    // An editable combo box gets the limit on its own line edit. A non-editable combo, or any
    // other widget, gets no limit.
    QLineEdit *line = qobject_cast<QLineEdit *>(input);
    if (auto *combo = qobject_cast<QComboBox *>(input))
        line = combo->lineEdit();
    if (!line)
        return;
    line->setMaxLength(TextLimits::Name);
    connect(line, &QLineEdit::inputRejected, this, [this, label, line] {
        // inputRejected can fire for other refused keystrokes too. Only a refusal at full length
        // names the field and its limit; others pass silently.
        if (line->text().size() >= line->maxLength()) {
            m_status->restart();
            m_status->show(QStringLiteral("提示: %1最多 %2 个字！").arg(label->text()).arg(line->maxLength()));
        }
    });
}

void TfrmBaseForm::setRestingStatus(const QString &text) { m_status->setRestingText(text); }

void TfrmBaseForm::addButton(QPushButton *button)
{
    button->setMinimumWidth(80);
    m_buttonRow->addWidget(button);
}

void TfrmBaseForm::addSearch()
{
    lblSearch = MakeLabel(gbList, "lblSearch", QStringLiteral("查找"));
    edtSearch = MakeEdit(gbList, "edtSearch", QStringLiteral("查找"));
    // A lambda, so the same code sets the placeholder now and again on every language switch.
    const auto placeholder = [this] {
        edtSearch->setPlaceholderText(LanguageHelper::Text(QStringLiteral("输入任一字段的部分内容，列表随输入筛选")));
    };
    placeholder();
    // Made here rather than by the language walk, so it follows a switch itself.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, placeholder);
    edtSearch->setClearButtonEnabled(true);
    lblSearch->setBuddy(edtSearch);
    m_listTop->addWidget(lblSearch);
    m_listTop->addWidget(edtSearch, 1);
    connect(edtSearch, &QLineEdit::textChanged, this, &TfrmBaseForm::showRows);
}

void TfrmBaseForm::addExport(ImportKind kind)
{
    m_exportKind = kind;
    btnExport = MakeButton(gbList, "btnExport", QStringLiteral("导出Excel"));
    btnExport->setToolTip(QStringLiteral("把列表中显示的行按导入模板的格式保存，修改后可再导入"));
    m_listTop->addWidget(btnExport);
    connect(btnExport, &QPushButton::clicked, this, &TfrmBaseForm::btnExportClick);
}

void TfrmBaseForm::btnExportClick()
{
    m_status->restart();
    // The suggested file is named after the window title and placed in the home folder.
    const QString suggested = QDir::homePath() + QLatin1Char('/') + windowTitle() + QStringLiteral(".xlsx");
    QString path = exportChooser()(this, btnExport->text(), suggested).trimmed();
    // An empty path means the dialog was cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    // The rows as shown, in their order: the fields only, without the
    // running number, the ID or listed extras such as a balance.
    // Columns the user may not read (at the end of the layout) are left
    // out, so an import of the file leaves them as stored.
    QList<QStringList> rows;
    // Counts the leading columns the user may read. reads() stops it at the first unreadable one:
    // a store with 6 fields where reads(4) is false exports 4 columns.
    int fields = 0;
    while (fields < m_store->fieldCount() && m_store->reads(fields))
        ++fields;
    // Grid row 0 is never a record, as in sgListClick. Column 0 holds the running number and
    // column 1 the ID, so the fields start at grid column 2.
    for (int r = 1; r < sgList->rows(); ++r) {
        QStringList row;
        for (int f = 0; f < fields; ++f)
            row << sgList->cell(r, 2 + f);
        rows << row;
    }
    // The workbook writer comes with the plugin, loaded on the first export.
    ToolsModule *tools = Tools::module(Tools::Use::Spreadsheets);
    // Without the module the export stops here and writes nothing.
    if (!tools)
        return;
    QString error;
    // exportRows is given 1 for the product layout and 0 for any other kind.
    if (!tools->exportRows(m_exportKind == ImportKind::Product ? 1 : 0, path, rows, &error)) {
        ADOHelper::ShowWarningBox(error);
        return;
    }
    say(LanguageHelper::Text(QStringLiteral("提示: 已导出 %1 行")).arg(rows.size()));
}

void TfrmBaseForm::finishForm()
{
    // A form that placed no fields gets the single name field on a whole line.
    if (m_inputs.isEmpty())
        addField(lblName, edtName, 2);
    // Tab order runs through the inputs in placement order, then the buttons in row order (the
    // cast skips the status label), then search, export and the list.
    QList<QWidget *> order = m_inputs;
    for (int i = 0; i < m_buttonRow->count(); ++i)
        if (auto *b = qobject_cast<QPushButton *>(m_buttonRow->itemAt(i)->widget()))
            order << b;
    if (edtSearch)
        order << edtSearch;
    if (btnExport)
        order << btnExport;
    order << sgList;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Translation runs last, once every widget exists, so the widgets added by derived forms are
    // translated too.
    LanguageHelper::TranslateForm(this);
    // The count caption keeps the wording the language gave its "…0" form.
    const QString title = gbList->title();
    // If the translated caption still ends in the "0" set at construction, the text before it
    // becomes the new prefix. showRows then keeps the translated wording when it appends the real
    // count.
    if (title.endsWith(QLatin1Char('0')))
        m_countText = title.chopped(1);
}

void TfrmBaseForm::FormShow()
{
    LoadList();
}

void TfrmBaseForm::LoadList()
{
    std::vector<QString> rows;
    // load() fills rows with flat cells and returns the record count. A negative count means
    // failure, and then m_rows and m_count stay as they were.
    const int n = m_store->load(rows);
    if (n < 0)
        return; // the error box was shown; the list keeps what it held
    m_rows = std::move(rows);
    m_count = n;
    // A chosen sort is applied again to the freshly loaded rows, so a reload after an edit keeps
    // the user's order.
    if (m_sortColumn >= 0)
        SortRows(m_rows, size_t(m_store->listColumns()), m_sortColumn, sgList->columnNumeric(m_sortColumn),
                 m_sortAscending);
    showRows();
}

void TfrmBaseForm::showRows()
{
    const QString typed = edtSearch ? edtSearch->text().trimmed() : QString();
    QString caption = LanguageHelper::Text(m_countText.trimmed()) + QLatin1Char(' ') + QString::number(m_count);
    if (typed.isEmpty()) {
        // fill() takes ownership of its vector, so the unfiltered view passes a copy and m_rows
        // stays whole for later searches.
        sgList->fill(std::vector<QString>(m_rows));
    } else {
        const size_t cols = size_t(m_store->listColumns());
        std::vector<QString> shown;
        int n = 0;
        // Record k occupies cells k*cols to k*cols+cols-1. With 9 columns, record 2 is cells 18 to
        // 26, and a trailing partial record is never shown.
        for (size_t r = 0; r + cols <= m_rows.size(); r += cols) {
            bool hit = false;
            // The running number (column 0) and the ID (column 1) are never searched.
            for (size_t c = 2; c < cols && !hit; ++c)
                hit = m_rows[r + c].contains(typed, Qt::CaseInsensitive);
            if (!hit)
                continue;
            shown.insert(shown.end(), m_rows.begin() + qsizetype(r), m_rows.begin() + qsizetype(r + cols));
            // The first cell of each copied record is renumbered, so matches read 1, 2, 3 and so
            // on instead of their place in the whole list.
            shown[size_t(n) * cols] = QString::number(n + 1);
            ++n;
        }
        sgList->fill(std::move(shown));
        // The caption keeps the total count and adds the number of matches.
        caption += LanguageHelper::Text(QStringLiteral("（筛选出 %1）")).arg(n);
    }
    gbList->setTitle(caption);
}

// A click on a heading sorts by that column, a second click the other way
// round; the running number's heading brings back the newest-first order.
void TfrmBaseForm::sgListHeadingClick(int col)
{
    // Column 1 (the ID) also clears the sort. The reload restores the store's own order instead of
    // sorting what is held.
    if (col <= 1) {
        m_sortColumn = -1;
        LoadList();
        return;
    }
    // Clicking column 3 twice sorts ascending, then descending; clicking column 4 next starts
    // ascending again.
    m_sortAscending = col == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = col;
    // columnNumeric tells SortRows whether this column compares as numbers or as text.
    SortRows(m_rows, size_t(m_store->listColumns()), col, sgList->columnNumeric(col), m_sortAscending);
    showRows();
}

void TfrmBaseForm::say(const QString &message)
{
    m_status->restart();
    m_status->show(message);
}

bool TfrmBaseForm::readInput(QStringList *fields)
{
    const QString name = edtName->text().trimmed();
    // The base form only requires a non-empty trimmed name, and stores it as the single field.
    if (name.isEmpty()) {
        say(QStringLiteral("提示: 请填写名称！"));
        edtName->setFocus();
        return false;
    }
    *fields = {name};
    return true;
}

void TfrmBaseForm::showRecord(const QStringList &fields)
{
    edtName->setText(fields.value(0));
}

void TfrmBaseForm::clearInput()
{
    edtName->clear();
}

QString TfrmBaseForm::duplicateText(const QStringList &fields) const
{
    // value() yields an empty string when nameField() lies beyond the fields given.
    return QStringLiteral("提示: 名称已存在: ") + fields.value(m_store->nameField());
}

void TfrmBaseForm::btnAddClick()
{
    // Restarting first lets this click's message replace any message still counting down.
    m_status->restart();
    QStringList fields;
    // confirmAdd is asked only after readInput accepted the inputs.
    if (!readInput(&fields) || !confirmAdd(fields))
        return;
    switch (m_store->add(fields)) {
    case EditResult::Done:
        say(QStringLiteral("提示: 增加成功！"));
        LoadList();
        // The inputs are cleared only on success. After a duplicate or a refusal they stay, so the
        // user can correct them.
        clearInput();
        break;
    case EditResult::Duplicate:
        say(duplicateText(fields));
        break;
    default:
        sayRefusal(QStringLiteral("提示: 增加失败！"));
    }
}

// The store's reason for a refused record (a field, a clash) when it gave
// one, else the plain failure.
void TfrmBaseForm::sayRefusal(const QString &failed)
{
    const QString why = m_store->problem();
    // problem() is read right after the failed call, so it describes this attempt.
    say(why.isEmpty() ? failed : QStringLiteral("提示: %1！").arg(why));
}

void TfrmBaseForm::btnUpdateClick()
{
    m_status->restart();
    QStringList fields;
    if (!readInput(&fields))
        return;
    // m_selectedId comes from the last row click; the change button is enabled only after one.
    switch (m_store->update(m_selectedId, fields)) {
    case EditResult::Done:
        afterChange(QStringLiteral("提示: 修改成功！"));
        break;
    case EditResult::Duplicate:
        say(duplicateText(fields));
        break;
    default:
        sayRefusal(QStringLiteral("提示: 修改失败！"));
    }
}

void TfrmBaseForm::btnDeleteClick()
{
    m_status->restart();
    // Any notice from deleteNotice goes before the usual question, in the same box.
    if (!ADOHelper::ShowConfirmBox(deleteNotice(m_selectedName) +
                                   QStringLiteral("确定要删除【%1】吗？删除后不能恢复！").arg(m_selectedName)))
        return;
    // Any result other than Done is reported as a plain failure, without the store's reason.
    if (m_store->remove(m_selectedId) == EditResult::Done)
        afterChange(QStringLiteral("提示: 删除成功！"));
    else
        say(QStringLiteral("提示: 删除失败！"));
}

// The record just changed or deleted is let go: a second click must pick a
// row again rather than act on emptied fields or a vanished row.
void TfrmBaseForm::afterChange(const QString &message)
{
    say(message);
    LoadList();
    btnUpdate->setEnabled(false);
    btnDelete->setEnabled(false);
    clearInput();
}

void TfrmBaseForm::btnCleanClick()
{
    clearInput();
}

void TfrmBaseForm::sgListClick(int row)
{
    // The heading row 0 and rows past the end are ignored.
    if (row < 1 || row >= sgList->rows())
        return;
    // Column 1 holds the ID, and columns 2 onward hold the fields in store order, the same order
    // readInput produces.
    m_selectedId = sgList->cell(row, 1);
    QStringList fields;
    for (int c = 2; c < sgList->columns(); ++c)
        fields << sgList->cell(row, c);
    // Kept for the delete confirmation and for deleteNotice.
    m_selectedName = fields.value(m_store->nameField());
    showRecord(fields);
    btnUpdate->setEnabled(true);
    btnDelete->setEnabled(true);
}
