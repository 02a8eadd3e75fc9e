/*
 * Implements the shared import window for customer and product workbooks. The constructor builds
 * the instructions, the path row, the choice for existing names, the counters and a failure list
 * from a Setup, and points the path at the kind's template. An import reads the first sheet
 * through a cancellable progress callback, hands the rows to ImportRun and steps it while updating
 * the counters and letting events through. m_running and the disabled controls keep a second run
 * from starting inside the first. Afterwards the window lists the failures, signals the changed
 * table, emits imported and builds the result sentences; the file dialogs and folder opener are
 * replaceable function statics.
 */
#include "ufrmImportBase.h"

#include "ADOHelper.h"
#include "AppPaths.h"
#include "DataNotifier.h"
#include "ExcelHelper.h"
#include "ImportTemplates.h"
#include "LanguageHelper.h"
#include "ListGrid.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace
{

// A function-local static that setOpenChooser replaces for every import window at once.
TfrmImportBase::OpenChooser &openChooser()
{
    static TfrmImportBase::OpenChooser f = [](QWidget *parent, const QString &caption, const QString &dir,
                                              const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    };
    return f;
}

TfrmImportBase::SaveChooser &saveChooser()
{
    static TfrmImportBase::SaveChooser f = [](QWidget *parent, const QString &caption, const QString &suggested,
                                              const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    };
    return f;
}

// Returns whether the folder could be opened; btnOpenFolderClick shows a hint on false.
TfrmImportBase::FolderOpener &folderOpener()
{
    static TfrmImportBase::FolderOpener f = [](const QString &dir) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
    };
    return f;
}

// Both letter cases: some file dialogs match patterns case-sensitively, and
// workbooks from older systems often end in .XLS.
const QString OpenFilter = QStringLiteral("Excel 工作簿 (*.xlsx *.xls *.XLSX *.XLS);;"
                                          "Excel 2003 (*.xls *.XLS);;"
                                          "Excel 2007-2010 (*.xlsx *.XLSX);;"
                                          "所有文件 (*)");

// Counters start at "0" and are excluded from translation, so the language walk leaves their
// digits alone.
QLabel *counter(QWidget *parent, const char *name, const QString &accessibleName)
{
    QLabel *l = MakeLabel(parent, name, QStringLiteral("0"));
    l->setAccessibleName(accessibleName);
    l->setMinimumWidth(60);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    LanguageHelper::SetNoTranslate(l);
    return l;
}

// Gives the memory of a large workbook back to the system once the run is
// over; the allocator would otherwise keep it for the rest of the session.
void returnFreedMemory()
{
#ifdef __GLIBC__
    // Hands free heap memory back to the system; on other C libraries nothing is done.
    malloc_trim(0);
#endif
}

} // namespace

void TfrmImportBase::setOpenChooser(OpenChooser f)
{
    openChooser() = std::move(f);
}

void TfrmImportBase::setSaveChooser(SaveChooser f)
{
    saveChooser() = std::move(f);
}

void TfrmImportBase::setFolderOpener(FolderOpener f)
{
    folderOpener() = std::move(f);
}

TfrmImportBase::TfrmImportBase(const Setup &setup, QWidget *parent) : ToolWindow(parent), m_kind(setup.kind)
{
    setObjectName(QString::fromLatin1(setup.formName));
    setWindowTitle(setup.caption);
    setAccessibleName(setup.caption);

    lbl1 = MakeLabel(this, "lbl1",
                     QStringLiteral("使用说明：\r\n\r\n1、按模板格式整理数据，然后点击导入按钮\r\n\r\n"
                                    "2、Excel 的第一行作为标题行，默认不导入\r\n\r\n3、Excel 列从左至右顺序为：") +
                         setup.columns);
    lbl1->setAccessibleName(QStringLiteral("使用说明"));
    lbl1->setWordWrap(true);
    lbl1->setFrameShape(QFrame::StyledPanel);
    lbl1->setMargin(8);
    lbl1->setAutoFillBackground(true);
    lbl1->setBackgroundRole(QPalette::AlternateBase);

    lblPath = MakeLabel(this, setup.pathLabel, QStringLiteral("Excel"));
    edtExcel = MakeEdit(this, setup.pathEdit, QStringLiteral("Excel"));
    lblPath->setBuddy(edtExcel);
    imgSelectExcel = new QToolButton(this);
    imgSelectExcel->setObjectName(QString::fromLatin1(setup.choose));
    imgSelectExcel->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    imgSelectExcel->setToolTip(setup.chooseHint);
    imgSelectExcel->setAccessibleName(setup.chooseHint);
    imgSelectExcel->setFocusPolicy(Qt::StrongFocus);

    lbl2 = MakeLabel(this, "lbl2", QStringLiteral("保存成功"));
    lblSuccessCount = counter(this, "lblSuccessCount", lbl2->text());
    lbl4 = MakeLabel(this, "lbl4", QStringLiteral("保存失败"));
    lblFailCount = counter(this, "lblFailCount", lbl4->text());
    lbl3 = MakeLabel(this, "lbl3", QStringLiteral("重复数据"));
    lblRepeatCount = counter(this, "lblRepeatCount", lbl3->text());
    lbl5 = MakeLabel(this, "lbl5", QStringLiteral("更新数据"));
    lblUpdateCount = counter(this, "lblUpdateCount", lbl5->text());

    lblExisting = MakeLabel(this, "lblExisting", QStringLiteral("名称已存在时"));
    rbSkipExisting = new QRadioButton(QStringLiteral("跳过已存在"), this);
    rbSkipExisting->setObjectName(QStringLiteral("rbSkipExisting"));
    rbSkipExisting->setAccessibleName(rbSkipExisting->text());
    rbSkipExisting->setChecked(true);
    rbUpdateExisting = new QRadioButton(QStringLiteral("更新已存在"), this);
    rbUpdateExisting->setObjectName(QStringLiteral("rbUpdateExisting"));
    rbUpdateExisting->setAccessibleName(rbUpdateExisting->text());
    rbUpdateExisting->setToolTip(QStringLiteral("按名称找到已有的记录，用表中的其他各列替换它；名称本身保持不变"));

    btnImport = MakeButton(this, "btnImport", QStringLiteral("开始导入"));
    btnOpenFolder = MakeButton(this, "btnOpenFolder", QStringLiteral("打开模板目录"));
    setDefaultButton(btnImport);

    lblResult = MakeLabel(this, "lblResult", QString());
    lblResult->setAccessibleName(QStringLiteral("导入结果"));
    lblResult->setWordWrap(true);
    LanguageHelper::SetNoTranslate(lblResult);

    gbFail = new QGroupBox(QStringLiteral("未导入的行"), this);
    gbFail->setObjectName(QStringLiteral("gbFail"));
    gbFail->setAccessibleName(gbFail->title());
    sgFail = new ListGrid(gbFail);
    sgFail->setObjectName(QStringLiteral("sgFail"));
    sgFail->setAccessibleName(gbFail->title());
    sgFail->setColumns(3);
    // The middle heading is the second of the kind's import headings; value() gives an empty
    // heading if there are fewer.
    sgFail->setHeadings({QStringLiteral("行号"), ImportHeadings(m_kind).value(1), QStringLiteral("原因")});
    sgFail->setColumnWidths({60, 180, 300});
    sgFail->setColumnAlignment(0, Qt::AlignCenter);
    sgFail->setColumnNumeric(0, true);
    sgFail->setDefaultRowHeight(26);
    sgFail->setRowSelect(true);
    sgFail->setColumnsResizable(true);
    sgFail->horizontalHeader()->setStretchLastSection(true);
    btnSaveFailList = MakeButton(gbFail, "btnSaveFailList", QStringLiteral("保存列表"));
    // Saving stays off until a run leaves failures, as showFailures decides.
    btnSaveFailList->setEnabled(false);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(lblPath);
    pathRow->addWidget(edtExcel, 1);
    pathRow->addWidget(imgSelectExcel);

    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(lblExisting);
    modeRow->addWidget(rbSkipExisting);
    modeRow->addWidget(rbUpdateExisting);
    modeRow->addStretch(1);

    auto *counters = new QHBoxLayout;
    // Each caption sits beside its count, with 12 pixels before the next pair.
    for (auto [caption, value] : {std::pair{lbl2, lblSuccessCount}, {lbl4, lblFailCount}, {lbl3, lblRepeatCount},
                                  {lbl5, lblUpdateCount}}) {
        counters->addWidget(caption);
        counters->addWidget(value);
        counters->addSpacing(12);
    }
    counters->addStretch(1);
    counters->addWidget(btnImport);
    counters->addWidget(btnOpenFolder);

    auto *failBox = new QVBoxLayout(gbFail);
    failBox->addWidget(sgFail, 1);
    auto *failButtons = new QHBoxLayout;
    failButtons->addStretch(1);
    failButtons->addWidget(btnSaveFailList);
    failBox->addLayout(failButtons);

    auto *main = new QVBoxLayout(this);
    main->addWidget(lbl1);
    main->addLayout(pathRow);
    main->addLayout(modeRow);
    main->addLayout(counters);
    main->addWidget(lblResult);
    main->addWidget(gbFail, 1);
    resize(640, 520);

    // The tab order follows the screen from top to bottom.
    setTabOrder(edtExcel, imgSelectExcel);
    setTabOrder(imgSelectExcel, rbSkipExisting);
    setTabOrder(rbSkipExisting, rbUpdateExisting);
    setTabOrder(rbUpdateExisting, btnImport);
    setTabOrder(btnImport, btnOpenFolder);
    setTabOrder(btnOpenFolder, sgFail);
    setTabOrder(sgFail, btnSaveFailList);

    connect(btnImport, &QPushButton::clicked, this, &TfrmImportBase::btnImportClick);
    connect(imgSelectExcel, &QToolButton::clicked, this, &TfrmImportBase::imgSelectExcelClick);
    connect(btnOpenFolder, &QPushButton::clicked, this, &TfrmImportBase::btnOpenFolderClick);
    connect(btnSaveFailList, &QPushButton::clicked, this, &TfrmImportBase::btnSaveFailListClick);

    // The templates are ensured before the path box is filled, so the default path names a file
    // that exists.
    ImportTemplates::EnsureInDataDir();
    edtExcel->setText(QDir::toNativeSeparators(ImportTemplates::Path(m_kind)));
}

void TfrmImportBase::FormShow()
{
    // A template the user deleted comes back, so the path box never points
    // at nothing the first time.
    ImportTemplates::EnsureInDataDir();
    // Writing the counters again from their own text rebuilds their accessible names from the
    // captions as they read now.
    showCounters(lblSuccessCount->text().toInt(), lblFailCount->text().toInt(), lblRepeatCount->text().toInt(),
                 lblUpdateCount->text().toInt());
    edtExcel->setFocus();
}

void TfrmImportBase::showCounters(int saved, int failed, int repeated, int updated)
{
    // A screen reader reads a label's accessible name only: it carries the
    // caption and the count.
    for (auto [caption, value, n] : {std::tuple{lbl2, lblSuccessCount, saved}, {lbl4, lblFailCount, failed},
                                     {lbl3, lblRepeatCount, repeated}, {lbl5, lblUpdateCount, updated}}) {
        value->setText(QString::number(n));
        // For example, a caption reading 保存成功 with 12 saved gives the name 保存成功：12.
        value->setAccessibleName(QStringLiteral("%1：%2").arg(caption->text()).arg(n));
    }
}

void TfrmImportBase::showResult(const QStringList &parts)
{
    // Each sentence is worded on its own in the language in use; a language
    // whose sentences end in "." needs a blank between them.
    QString result;
    for (const QString &part : parts) {
        const QString shown = LanguageHelper::Message(part);
        // A blank goes in only when the text so far ends in an ASCII character. An English
        // sentence ending in "." gets one; a Chinese sentence ending in "。" gets none.
        if (!result.isEmpty() && result.back().unicode() < 0x80)
            result += QLatin1Char(' ');
        result += shown;
    }
    lblResult->setText(result);
    lblResult->setAccessibleName(result.isEmpty() ? QStringLiteral("导入结果")
                                                  : QStringLiteral("导入结果：") + result);
}

void TfrmImportBase::showFailures(const QList<ImportFailure> &failures)
{
    std::vector<QString> cells;
    cells.reserve(size_t(failures.size()) * 3);
    // Thousands of rows often share a handful of reasons: each is worded once.
    QHash<QString, QString> worded;
    for (const ImportFailure &f : failures) {
        cells.push_back(QString::number(f.row));
        cells.push_back(f.name);
        auto it = worded.find(f.reason);
        // Message() runs once for each distinct reason; repeats are looked up in the hash.
        if (it == worded.end())
            it = worded.insert(f.reason, LanguageHelper::Message(f.reason));
        cells.push_back(*it);
    }
    sgFail->fill(std::move(cells));
    // The failures are kept whole, with their original cells, for btnSaveFailList.
    m_failures = failures;
    btnSaveFailList->setEnabled(!failures.isEmpty());
}

void TfrmImportBase::endRun(const QStringList &result)
{
    showResult(result);
    m_running = false;
    btnImport->setEnabled(true);
    imgSelectExcel->setEnabled(true);
    rbSkipExisting->setEnabled(true);
    rbUpdateExisting->setEnabled(true);
    edtExcel->setReadOnly(false);
}

void TfrmImportBase::btnImportClick()
{
    if (m_running)
        return;
    // Memory is handed back after every run, whether it finished, failed or was cancelled.
    importFile();
    returnFreedMemory();
}

void TfrmImportBase::importFile()
{
    // The button is off for the run: the progress dialog lets events through,
    // and a second run inside the first would interleave their batches.
    m_running = true;
    btnImport->setEnabled(false);
    imgSelectExcel->setEnabled(false);
    rbSkipExisting->setEnabled(false);
    rbUpdateExisting->setEnabled(false);
    edtExcel->setReadOnly(true);
    // The counters, failure list and result are cleared first, so a failing or cancelled run never
    // shows the previous run's numbers.
    showCounters(0, 0, 0, 0);
    showFailures({});
    showResult({});

    QProgressDialog progress(LanguageHelper::Text(QStringLiteral("正在读取工作簿…")),
                             LanguageHelper::Text(QStringLiteral("取消")), 0, 1000, this);
    progress.setObjectName(QStringLiteral("dlgImportProgress"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    // Auto close and reset are off because the same dialog moves from reading to importing with a
    // new range, and must not close or reset as a phase reaches its end.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Shown at once: reading a large or hostile workbook takes a while, and
    // 取消 must be there from its first moment.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    progress.show();

    ExcelHelper::ReadOptions options;
    options.maxColumns = ImportRun::Columns;
    options.progress = [&progress](qint64 done, qint64 total) {
        // Reading maps onto 0 to 999 of 1000: 300 of 1200 done gives 250. The clamp keeps the
        // reading phase below full, and qMax avoids a division by zero when total is 0. Returning
        // false tells the reader to stop.
        progress.setValue(int(std::clamp<qint64>(done * 1000 / qMax<qint64>(1, total), 0, 999)));
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    ExcelHelper::Sheet sheet = ExcelHelper::ReadFirstSheet(edtExcel->text(), options);
    // A cancelled read saves nothing, since no row has reached ImportRun yet.
    if (sheet.cancelled) {
        endRun({QStringLiteral("已取消，没有导入任何数据。")});
        return;
    }
    if (!sheet.ok) {
        progress.close();
        ADOHelper::ShowWarningBox(sheet.error);
        endRun({QStringLiteral("导入失败：无法读取工作簿。")});
        return;
    }

    // Read before the rows are moved out of sheet.
    const int sheetCount = sheet.sheetCount;
    ImportRun run(m_kind, std::move(sheet.rows), 500,
                  rbUpdateExisting->isChecked() ? ImportMode::UpdateExisting : ImportMode::SkipExisting);
    progress.setLabelText(LanguageHelper::Text(QStringLiteral("正在导入…")));
    progress.setRange(0, qMax(1, run.total()));
    progress.setValue(0);
    bool cancelled = false;
    // Cancellation is checked between steps, so rows saved by earlier steps stay. A false step
    // ends the loop, and its cause is reported through run.error().
    while (!run.atEnd()) {
        if (progress.wasCanceled()) {
            cancelled = true;
            break;
        }
        if (!run.step())
            break;
        showCounters(run.saved(), run.failed(), run.repeated(), run.updated());
        progress.setValue(run.done());
        // Reports the same progress to listeners outside this window after each step.
        emit progressed(run.done(), run.total());
        QApplication::processEvents();
    }
    progress.close();
    showCounters(run.saved(), run.failed(), run.repeated(), run.updated());
    showFailures(run.failures());
    // Other windows are told only when a row was saved or updated; the table name follows the
    // kind.
    if (run.saved() > 0 || run.updated() > 0)
        DataNotifier::changed(m_kind == ImportKind::Customer ? QStringLiteral("tb_Customer")
                                                             : QStringLiteral("tb_Product"));
    emit imported();

    QStringList result;
    // Sheet row 1 is the heading, so with done at 40 the message reports rows 2 to 41 as imported.
    if (!run.error().isEmpty())
        result << (run.done() == 0 ? QStringLiteral("导入中断：没有导入任何行。")
                                   : QStringLiteral("导入中断：已导入第 2 至 %1 行，其余未导入。").arg(run.done() + 1));
    else if (cancelled)
        result << QStringLiteral("已取消：已处理 %1 / %2 行，已保存的数据保留。").arg(run.done()).arg(run.total());
    else if (run.total() == 0)
        result << QStringLiteral("工作簿中没有数据行（第一行为标题行，不导入）。");
    else
        result << QStringLiteral("导入完成：共 %1 行。").arg(run.total());
    if (!run.failures().isEmpty())
        result << QStringLiteral("未导入的行及原因见下表，可保存为 Excel 文件。");
    if (sheetCount > 1)
        result << QStringLiteral("工作簿有 %1 个工作表，只读取了第一个。").arg(sheetCount);
    endRun(result);
    // The warning comes after endRun, so the window is already enabled again and shows the result
    // behind it.
    if (!run.error().isEmpty())
        ADOHelper::ShowWarningBox(run.error());
}

void TfrmImportBase::imgSelectExcelClick()
{
    const QFileInfo current(edtExcel->text().trimmed());
    // The dialog starts in the current path's folder if it exists, else in the data folder.
    const QString dir = current.absoluteDir().exists() ? current.absolutePath() : AppPaths::dataDir();
    const QString chosen = openChooser()(this, imgSelectExcel->toolTip(), dir, OpenFilter).trimmed();
    if (!chosen.isEmpty())
        edtExcel->setText(QDir::toNativeSeparators(chosen));
}

void TfrmImportBase::btnOpenFolderClick()
{
    ImportTemplates::EnsureInDataDir();
    const QString dir = AppPaths::dataDir();
    // If the data folder is still not a folder after EnsureInDataDir, nothing is opened and
    // nothing is said.
    if (!QFileInfo(dir).isDir())
        return;
    if (!folderOpener()(dir))
        ADOHelper::ShowHintBox(QStringLiteral("无法打开文件夹：%1").arg(QDir::toNativeSeparators(dir)));
}

void TfrmImportBase::btnSaveFailListClick()
{
    const QFileInfo source(edtExcel->text().trimmed());
    // For a source named cust.xlsx the suggestion is cust_未导入的行.xlsx in the same folder, or in the
    // home folder if that folder is gone.
    const QString folder = source.absoluteDir().exists() ? source.absolutePath() : QDir::homePath();
    const QString suggested =
        folder + QLatin1Char('/') + source.completeBaseName() + QStringLiteral("_未导入的行.xlsx");
    QString path = saveChooser()(this, QStringLiteral("保存列表"), suggested,
                                 QStringLiteral("Excel 2007-2010 (*.xlsx *.XLSX)"))
                       .trimmed();
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    // The import layout with the reason last: the user corrects the rows in
    // the saved file and imports it as it is.
    ImportTemplates::SheetOut out;
    out.extraHeadings = {QStringLiteral("原因")};
    for (const ImportFailure &f : std::as_const(m_failures))
        out.rows << (QStringList(f.cells) << LanguageHelper::Message(f.reason));
    QString error;
    // WriteRows writes the kind's import layout plus the extra heading, and fills error on
    // failure.
    if (ImportTemplates::WriteRows(m_kind, path, out, &error))
        ADOHelper::ShowDoneBox(QStringLiteral("已保存：%1").arg(QDir::toNativeSeparators(path)));
    else
        ADOHelper::ShowWarningBox(error);
}
