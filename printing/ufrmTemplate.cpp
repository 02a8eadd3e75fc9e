#include "ufrmTemplate.h"

#include "ADOHelper.h"
#include "AppPaths.h"
#include "designer/DesignerDocument.h"
#include "designer/ufrmDesigner.h"
#include "GlobalHelper.h"
#include "LanguageHelper.h"
#include "ListGrid.h"
#include "report/Fr3Io.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace
{

TfrmTemplate::FolderOpener &folderOpener()
{
    static TfrmTemplate::FolderOpener f = [](const QString &folder) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    return f;
}

template <class W> W *named(W *w, const QString &name, const QString &accessible)
{
    w->setObjectName(name);
    w->setAccessibleName(accessible);
    return w;
}

} // namespace

void TfrmTemplate::setFolderOpener(FolderOpener f)
{
    folderOpener() = std::move(f);
}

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
    sg->setAlignmentFn([](int, int col) { return (col == 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter; });

    auto *lay = new QGridLayout(this);
    lay->addWidget(lbl4, 0, 0, 2, 1);
    lay->addWidget(btnOpenFolder, 0, 1);
    lay->addWidget(btnRefresh, 1, 1);
    lay->addWidget(sg, 2, 0, 1, 2);
    lay->setColumnStretch(0, 1);
    lay->setRowStretch(2, 1);

    connect(btnOpenFolder, &QPushButton::clicked, this, &TfrmTemplate::btnOpenFolderClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmTemplate::btnRefreshClick);
    // Only data rows report a double click; the heading row names no template.
    connect(sg, &ListGrid::cellDoubleClicked, this, [this](int row, int) { sgDblClick(row); });
    connect(sg, &ListGrid::keyPressed, this, [this](QKeyEvent *e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && sg->currentRow() >= 1) {
            e->accept();
            sgDblClick(sg->currentRow());
        }
    });
    resize(560, 460);
    LanguageHelper::TranslateForm(this);
}

void TfrmTemplate::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    GlobalHelper::LoadTemplateNames(sg);
    fitColumns();
}

void TfrmTemplate::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    fitColumns();
}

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
    GlobalHelper::LoadTemplateNames(sg);
    fitColumns();
}

void TfrmTemplate::sgDblClick(int row)
{
    if (row < 1 || row >= sg->rows())
        return;
    designTemplate(sg->cell(row, 1));
}

bool TfrmTemplate::designTemplate(const QString &name)
{
    const QString path = GlobalHelper::TemplatePath(name);
    if (path.isEmpty()) {
        ADOHelper::ShowWarningBox(QStringLiteral("模板名称“%1”不能用作文件名，无法打开。").arg(name));
        return false;
    }
    std::unique_ptr<Report::Document> doc;
    if (QFileInfo::exists(path)) {
        Report::Fr3::LoadResult loaded = Report::Fr3::loadFile(path);
        if (!loaded.ok()) {
            // The file stays exactly as it is; the designer is not opened on it.
            ADOHelper::ShowWarningBox(loaded.error + QStringLiteral("\n\n模板文件没有被修改。"));
            return false;
        }
        doc = std::move(loaded.document);
        if (!loaded.warnings.isEmpty())
            ADOHelper::ShowHintBox(loaded.warnings.join(QLatin1Char('\n')) +
                                   QStringLiteral("\n\n保存模板时将写入调整后的尺寸。"));
    } else {
        // Deleted since the list was read: design a new one under that name.
        doc = Designer::DesignerDocument::emptyTemplate();
    }
    TfrmDesigner designer(std::move(doc), path, this);
    designer.setWindowModality(Qt::ApplicationModal);
    designer.exec();
    return true;
}
