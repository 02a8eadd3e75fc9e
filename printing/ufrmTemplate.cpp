/*
 * Lists the print templates in a grid and lets the user create, copy, rename, delete and design
 * them. loadNames fills the grid with the note templates from GlobalHelper, then adds one row for
 * the statement's template when its file exists. Row 0 is the heading, so every row check starts
 * at 1. A double click, or Enter on a row, goes through sgDblClick to designTemplate or
 * designFile, which load the file with Report::Fr3 and run TfrmDesigner modally. New, copy and
 * rename ask for a name through TfrmTemplateName; after each change the list is reloaded with that
 * name selected.
 */
#include "ufrmTemplate.h"

#include "ADOHelper.h"
#include "AppPaths.h"
#include "designer/DesignerDocument.h"
#include "designer/ufrmDesigner.h"
#include "GlobalHelper.h"
#include "LanguageHelper.h"
#include "ListGrid.h"
#include "report/Fr3Io.h"
#include "StatementPrint.h"
#include "TemplateFiles.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace
{

// The opener lives in a function-local static, so it exists on first use and setFolderOpener can
// replace it for every later call. The default opener hands the folder to the desktop as a
// local-file URL and returns whether that worked.
TfrmTemplate::FolderOpener &folderOpener()
{
    static TfrmTemplate::FolderOpener f = [](const QString &folder) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    return f;
}

// Sets the object name and the accessible name on a new widget and returns it, so a widget can be
// created, named and assigned in one expression.
template <class W> W *named(W *w, const QString &name, const QString &accessible)
{
    w->setObjectName(name);
    w->setAccessibleName(accessible);
    return w;
}

// The statement's template lies in a folder of its own; it is listed after
// the note templates under this name.
const QString StatementRow = QStringLiteral("对账单/客户对账单");

// A blank starting page: its caption in the start list and the width and height passed to
// TemplateFiles::createBlank.
struct Paper {
    const char *caption;
    double width, height;
};
// The order of this array is the order of the first start choices. btnNewClick reads any start
// index below the array's size as the blank page at that index.
const Paper blankPapers[] = {{"空白页面 A4 (210×297)", 210, 297},
                             {"空白页面 A5 (148×210)", 148, 210},
                             {"空白页面 三等分 (241×93)", 241, 93},
                             {"空白页面 二等分 (241×140)", 241, 140}};

} // namespace

// The name field accepts at most 60 characters. The start row is added only when choices are
// given; otherwise the combo box stays hidden and its current index is -1.
TfrmTemplateName::TfrmTemplateName(const QString &title, const QString &name, const QStringList &starts,
                                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTemplateName"));
    setWindowTitle(title);
    edtName = named(new QLineEdit(name), QStringLiteral("edtName"), QStringLiteral("模板名称"));
    edtName->setMaxLength(60);
    cbbStart = named(new QComboBox, QStringLiteral("cbbStart"), QStringLiteral("从何开始"));
    cbbStart->addItems(starts);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("模板名称"), edtName);
    if (!starts.isEmpty())
        form->addRow(QStringLiteral("从何开始"), cbbStart);
    else
        cbbStart->hide();
    auto *buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel),
                          QStringLiteral("btnsName"), QStringLiteral("确定取消"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(buttons);
    // The width is fixed at 420 and the height comes from the layout's preferred size.
    resize(420, sizeHint().height());
    LanguageHelper::TranslateForm(this);
}

void TfrmTemplateName::setCheck(std::function<QString(const QString &)> check)
{
    m_check = std::move(check);
}

// A set check returns the reason for refusing a name, and an empty text means the name is
// accepted. On a refusal the reason is shown and focus goes back to the name field without closing
// the dialog. With no check set, every name is accepted.
void TfrmTemplateName::accept()
{
    const QString why = m_check ? m_check(edtName->text()) : QString();
    if (!why.isEmpty()) {
        ADOHelper::ShowWarningBox(why);
        edtName->setFocus();
        return;
    }
    QDialog::accept();
}

void TfrmTemplate::setFolderOpener(FolderOpener f)
{
    // Assigning through the returned reference replaces the static held by folderOpener itself.
    folderOpener() = std::move(f);
}

// Qt::Window makes this a top-level window even when it has a parent.
TfrmTemplate::TfrmTemplate(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmTemplate"));
    setWindowTitle(QStringLiteral("设计打印模板"));
    lbl4 = named(new QLabel(QStringLiteral("双击下面需要修改的送货单模板，即可打开模板设计器。\r\n"
                                           "移动模块：选择模块，然后按住Ctrl + 上/下/左/右4个箭头\r\n"
                                           "修改模块：双击模块，弹出编辑框")),
                 QStringLiteral("lbl4"), QStringLiteral("使用说明"));
    lbl4->setWordWrap(true);
    btnOpenFolder = named(new QPushButton(QStringLiteral("打开模板目录")), QStringLiteral("btnOpenFolder"),
                          QStringLiteral("打开模板目录"));
    btnRefresh = named(new QPushButton(QStringLiteral("刷新模板列表")), QStringLiteral("btnRefresh"),
                       QStringLiteral("刷新模板列表"));
    sg = named(new ListGrid, QStringLiteral("sg"), QStringLiteral("模板列表"));
    sg->setColumns(2);
    sg->setHeadings({QStringLiteral("序号"), QStringLiteral("模板名称")});
    sg->setDefaultRowHeight(30);
    sg->setRowSelect(true);
    sg->setToolTip(QStringLiteral("双击修改"));
    // The number column is centred and the name column left-aligned; both are centred vertically.
    sg->setAlignmentFn([](int, int col) { return (col == 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter; });

    btnNew = named(new QPushButton(QStringLiteral("新建模板")), QStringLiteral("btnNew"), QStringLiteral("新建模板"));
    btnCopy = named(new QPushButton(QStringLiteral("复制模板")), QStringLiteral("btnCopy"), QStringLiteral("复制模板"));
    btnRename = named(new QPushButton(QStringLiteral("重命名")), QStringLiteral("btnRename"), QStringLiteral("重命名"));
    btnDelete = named(new QPushButton(QStringLiteral("删除模板")), QStringLiteral("btnDelete"), QStringLiteral("删除模板"));
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {btnNew, btnCopy, btnRename, btnDelete})
        side->addWidget(b);
    side->addStretch(1);

    auto *lay = new QGridLayout(this);
    // The help text spans rows 0 and 1 beside the two folder buttons. The grid fills row 2, which
    // takes all extra height.
    lay->addWidget(lbl4, 0, 0, 2, 1);
    lay->addWidget(btnOpenFolder, 0, 1);
    lay->addWidget(btnRefresh, 1, 1);
    lay->addWidget(sg, 2, 0);
    lay->addLayout(side, 2, 1);
    lay->setColumnStretch(0, 1);
    lay->setRowStretch(2, 1);
    connect(btnNew, &QPushButton::clicked, this, &TfrmTemplate::btnNewClick);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmTemplate::btnCopyClick);
    connect(btnRename, &QPushButton::clicked, this, &TfrmTemplate::btnRenameClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmTemplate::btnDeleteClick);

    connect(btnOpenFolder, &QPushButton::clicked, this, &TfrmTemplate::btnOpenFolderClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmTemplate::btnRefreshClick);
    // Only data rows report a double click; the heading row names no template.
    connect(sg, &ListGrid::cellDoubleClicked, this, [this](int row, int) { sgDblClick(row); });
    // Enter or Return on a data row opens it, as a double click would. Other keys, and the heading
    // row, are not accepted here.
    connect(sg, &ListGrid::keyPressed, this, [this](QKeyEvent *e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && sg->currentRow() >= 1) {
            e->accept();
            sgDblClick(sg->currentRow());
        }
    });
    resize(560, 460);
    LanguageHelper::TranslateForm(this);
}

// The list is read again each time the window is shown, so template files changed on disk while it
// was hidden appear.
void TfrmTemplate::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    loadNames();
}

void TfrmTemplate::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    fitColumns();
}

// The number column is fixed at 60 px. The name column takes the viewport width less 90, but never
// less than 60. For example, a 500 px viewport gives 410, and a 100 px one gives 60.
void TfrmTemplate::fitColumns()
{
    sg->setColumnWidthPx(0, 60);
    sg->setColumnWidthPx(1, qMax(60, sg->viewport()->width() - 60 - 30));
}

void TfrmTemplate::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Nothing happens when the template folder does not exist. The opener gets the path with native
// separators, and a false result is shown together with that path.
void TfrmTemplate::btnOpenFolderClick()
{
    const QString dir = AppPaths::templateDir();
    if (!QFileInfo(dir).isDir())
        return;
    if (!folderOpener()(QDir::toNativeSeparators(dir)))
        ADOHelper::ShowWarningBox(QStringLiteral("无法打开模板目录：%1").arg(QDir::toNativeSeparators(dir)));
}

void TfrmTemplate::btnRefreshClick()
{
    loadNames();
}

// The statement row is numbered one past the value LoadTemplateNames returns; for example, 3 gives
// 4. When select is given, the row whose name matches becomes current. The loop does not stop at
// the first match, so with duplicate names the last one wins.
void TfrmTemplate::loadNames(const QString &select)
{
    const int n = GlobalHelper::LoadTemplateNames(sg);
    if (QFileInfo::exists(StatementPrint::templatePath()))
        sg->appendRows({QString::number(n + 1), StatementRow});
    for (int r = 1; r < sg->rows() && !select.isEmpty(); ++r)
        if (sg->cell(r, 1) == select)
            sg->setCurrentCell(r, 1);
    fitColumns();
}

// Returns an empty name when the heading row or no row is current, or when the index is past the
// end.
QString TfrmTemplate::currentName() const
{
    const int row = sg->currentRow();
    return row >= 1 && row < sg->rows() ? sg->cell(row, 1) : QString();
}

// The statement row opens its fixed file path; every other row is looked up as a note template by
// name.
void TfrmTemplate::sgDblClick(int row)
{
    if (row < 1 || row >= sg->rows())
        return;
    if (sg->cell(row, 1) == StatementRow)
        designFile(StatementPrint::templatePath());
    else
        designTemplate(sg->cell(row, 1));
}

// The start choices are the blank pages first, then one copy entry per existing template. The list
// of existing names is read once, so the index chosen maps onto the same list.
void TfrmTemplate::btnNewClick()
{
    QStringList starts;
    for (const Paper &p : blankPapers)
        starts << QString::fromUtf8(p.caption);
    const QStringList existing = GlobalHelper::GetTemplateNames();
    for (const QString &n : existing)
        starts << QStringLiteral("复制自：%1").arg(n);
    TfrmTemplateName dlg(QStringLiteral("新建模板"), QString(), starts, this);
    dlg.setCheck([](const QString &name) { return TemplateFiles::checkName(name); });
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString name = dlg.name();
    const int start = dlg.startIndex();
    QString error;
    // An index below the blank-page count (4) creates a blank page of that size; otherwise it
    // copies existing[start - 4]. For example, with two templates, index 5 copies existing[1].
    const int blanks = int(std::size(blankPapers));
    const bool ok = start < blanks ? TemplateFiles::createBlank(
                                         name, QSizeF(blankPapers[start].width, blankPapers[start].height), &error)
                                   : TemplateFiles::copy(existing.value(start - blanks), name, &error);
    if (!ok) {
        ADOHelper::ShowWarningBox(error);
        return;
    }
    // The list is reloaded with the new name selected before the designer opens on it.
    loadNames(name);
    designTemplate(name);
}

// The statement's own template is not a note template: it is designed in
// place, never copied, renamed or deleted from here.
QString TfrmTemplate::chosenNoteTemplate()
{
    // Each refusal shows its own warning and falls through to the empty return, so callers only
    // test for an empty name.
    const QString name = currentName();
    if (name.isEmpty())
        ADOHelper::ShowWarningBox(QStringLiteral("请先在列表中选择一个模板。"));
    else if (name == StatementRow)
        ADOHelper::ShowWarningBox(QStringLiteral("对账单模板只能修改，不能复制、重命名或删除。"));
    else
        return name;
    return QString();
}

void TfrmTemplate::btnCopyClick()
{
    const QString from = chosenNoteTemplate();
    if (from.isEmpty())
        return;
    // The suggested name is the source name plus a suffix. A failed copy is reported, yet the list
    // is still reloaded with the new name selected if it exists.
    TfrmTemplateName dlg(QStringLiteral("复制模板"), from + QStringLiteral(" 副本"), {}, this);
    dlg.setCheck([](const QString &name) { return TemplateFiles::checkName(name); });
    if (dlg.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!TemplateFiles::copy(from, dlg.name(), &error))
        ADOHelper::ShowWarningBox(error);
    loadNames(dlg.name());
}

void TfrmTemplate::btnRenameClick()
{
    const QString from = chosenNoteTemplate();
    if (from.isEmpty())
        return;
    TfrmTemplateName dlg(QStringLiteral("重命名模板"), from, {}, this);
    // Unlike new and copy, rename passes the template's current name to checkName as a second
    // argument.
    dlg.setCheck([from](const QString &name) { return TemplateFiles::checkName(name, from); });
    if (dlg.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!TemplateFiles::rename(from, dlg.name(), &error))
        ADOHelper::ShowWarningBox(error);
    loadNames(dlg.name());
}

void TfrmTemplate::btnDeleteClick()
{
    const QString name = chosenNoteTemplate();
    if (name.isEmpty())
        return;
    // Nothing is removed until the user confirms. The list is then reloaded with no selection.
    if (!ADOHelper::ShowConfirmBox(QStringLiteral("确定要删除模板“%1”吗？删除后无法恢复。").arg(name)))
        return;
    QString error;
    if (!TemplateFiles::remove(name, &error))
        ADOHelper::ShowWarningBox(error);
    loadNames();
}

bool TfrmTemplate::designTemplate(const QString &name)
{
    // An empty path means the name cannot be used as a file name, so it is refused before any file
    // is touched.
    const QString path = GlobalHelper::TemplatePath(name);
    if (path.isEmpty()) {
        ADOHelper::ShowWarningBox(QStringLiteral("模板名称“%1”不能用作文件名，无法打开。").arg(name));
        return false;
    }
    return designFile(path);
}

bool TfrmTemplate::designFile(const QString &path)
{
    std::unique_ptr<Report::Document> doc;
    if (QFileInfo::exists(path)) {
        Report::Fr3::LoadResult loaded = Report::Fr3::loadFile(path);
        if (!loaded.ok()) {
            // The file stays exactly as it is; the designer is not opened on it.
            ADOHelper::ShowWarningBox(loaded.error + QStringLiteral("\n\n模板文件没有被修改。"));
            return false;
        }
        doc = std::move(loaded.document);
        // Warnings do not stop the load: they are shown one per line, and the designer edits the
        // document as adjusted.
        if (!loaded.warnings.isEmpty())
            ADOHelper::ShowHintBox(loaded.warnings.join(QLatin1Char('\n')) +
                                   QStringLiteral("\n\n保存模板时将写入调整后的尺寸。"));
    } else {
        // Deleted since the list was read: design a new one under that name.
        doc = Designer::DesignerDocument::emptyTemplate();
    }
    // The designer takes ownership of the document and gets the path to save to. exec blocks until
    // the designer closes, and true is returned whatever happened there.
    TfrmDesigner designer(std::move(doc), path, this);
    designer.setWindowModality(Qt::ApplicationModal);
    designer.exec();
    return true;
}

QString TfrmTemplateName::name() const
{
    return edtName->text();
}

// Returns -1 when the dialog was built without start choices.
int TfrmTemplateName::startIndex() const
{
    return cbbStart->currentIndex();
}
