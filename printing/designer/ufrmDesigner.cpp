#include "ufrmDesigner.h"

#include "ADOHelper.h"
#include "DesignerDocument.h"
#include "DesignerItems.h"
#include "DesignerScene.h"
#include "DesignerView.h"
#include "FieldTree.h"
#include "LanguageHelper.h"
#include "PrintService.h"
#include "report/ReportLayout.h"
#include "report/ufrmPreview.h"
#include "SampleNote.h"
#include "ufrmBandEditor.h"
#include "ufrmMemoEditor.h"
#include "ufrmObjectEditor.h"
#include "ufrmPageSetup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace Designer;

TfrmDesigner::TfrmDesigner(std::unique_ptr<Report::Document> doc, const QString &path, QWidget *parent)
    : QDialog(parent), m_doc(new DesignerDocument(std::move(doc), path, this)),
      m_templateName(QFileInfo(path).completeBaseName())
{
    setObjectName(QStringLiteral("frmDesigner"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    m_scene = new DesignerScene(m_doc, this);
    m_view = new DesignerView(m_scene);
    m_fields = new FieldTree;
    m_toolBar = named(new QToolBar, QStringLiteral("tbDesigner"), QStringLiteral("设计工具栏"));
    buildToolBar();

    auto *fieldHint = named(new QLabel(QStringLiteral("双击字段：在当前带区添加显示该字段的文本")),
                            QStringLiteral("lblFieldHint"), QStringLiteral("字段说明"));
    fieldHint->setWordWrap(true);
    auto *side = new QWidget;
    auto *sideLay = new QVBoxLayout(side);
    sideLay->setContentsMargins(0, 0, 0, 0);
    sideLay->addWidget(m_fields, 1);
    sideLay->addWidget(fieldHint);
    auto *split = new QSplitter;
    split->addWidget(m_view);
    split->addWidget(side);
    split->setStretchFactor(0, 1);
    split->setSizes({900, 220});

    lblStatus = named(new QLabel, QStringLiteral("lblStatus"), QStringLiteral("状态"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(m_toolBar);
    lay->addWidget(split, 1);
    lay->addWidget(lblStatus);

    connect(m_scene, &DesignerScene::editObjectRequested, this, &TfrmDesigner::editObject);
    connect(m_scene, &DesignerScene::editBandRequested, this, &TfrmDesigner::editBand);
    connect(m_scene, &DesignerScene::editPageRequested, this, &TfrmDesigner::editPage);
    connect(m_scene, &DesignerScene::deleteRequested, this, &TfrmDesigner::deleteSelected);
    connect(m_scene, &DesignerScene::selectionDescribed, this, &TfrmDesigner::showStatus);
    connect(m_fields, &FieldTree::fieldChosen, this,
            [this](const QString &expression) { addObject(QStringLiteral("Memo"), expression); });
    connect(m_doc->undoStack(), &QUndoStack::cleanChanged, this, &TfrmDesigner::updateTitle);

    resize(1180, 760);
    m_view->setFocus();
    setWindowTitle(QStringLiteral("报表设计器"));
    LanguageHelper::TranslateForm(this);
    m_caption = windowTitle(); // the template's name is added when shown
}

void TfrmDesigner::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    updateTitle();
}

TfrmDesigner::~TfrmDesigner() = default;

void TfrmDesigner::buildToolBar()
{
    QUndoStack *undo = m_doc->undoStack();
    auto add = [this](const QString &name, const QString &text, const QKeySequence &key, auto slot) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        }
        connect(a, &QAction::triggered, this, slot);
        m_toolBar->addAction(a);
        QWidget *w = m_toolBar->widgetForAction(a);
        w->setObjectName(QStringLiteral("btn") + name.mid(3));
        w->setAccessibleName(text);
        return a;
    };
    add(QStringLiteral("actSave"), QStringLiteral("保存"), QKeySequence::Save, [this] { save(); });
    m_toolBar->addSeparator();
    QAction *u = add(QStringLiteral("actUndo"), QStringLiteral("撤销"), QKeySequence::Undo, [undo] { undo->undo(); });
    QAction *r = add(QStringLiteral("actRedo"), QStringLiteral("重做"), QKeySequence(Qt::CTRL | Qt::Key_Y),
                     [undo] { undo->redo(); });
    u->setEnabled(false);
    r->setEnabled(false);
    connect(undo, &QUndoStack::canUndoChanged, u, &QAction::setEnabled);
    connect(undo, &QUndoStack::canRedoChanged, r, &QAction::setEnabled);
    add(QStringLiteral("actPreview"), QStringLiteral("预览"), QKeySequence(Qt::Key_F5), [this] { preview(); });
    m_toolBar->addSeparator();
    add(QStringLiteral("actAddMemo"), QStringLiteral("文本"), QKeySequence(),
        [this] { addObject(QStringLiteral("Memo")); });
    add(QStringLiteral("actAddPicture"), QStringLiteral("图片"), QKeySequence(),
        [this] { addObject(QStringLiteral("Picture")); });
    add(QStringLiteral("actAddLine"), QStringLiteral("线条"), QKeySequence(),
        [this] { addObject(QStringLiteral("Line")); });
    add(QStringLiteral("actAddShape"), QStringLiteral("矩形"), QKeySequence(),
        [this] { addObject(QStringLiteral("Shape")); });
    add(QStringLiteral("actDelete"), QStringLiteral("删除"), QKeySequence(), [this] { deleteSelected(); });
    m_toolBar->addSeparator();
    add(QStringLiteral("actBand"), QStringLiteral("带区属性"), QKeySequence(),
        [this] { editBand(m_scene->currentBand()); });
    add(QStringLiteral("actPage"), QStringLiteral("页面设置"), QKeySequence(), [this] { editPage(); });
    m_toolBar->addSeparator();

    cbbZoom = named(new QComboBox, QStringLiteral("cbbZoom"), QStringLiteral("缩放"));
    for (int z : {50, 75, 100, 125, 150, 200})
        cbbZoom->addItem(QStringLiteral("%1%").arg(z), z);
    cbbZoom->setCurrentIndex(2);
    connect(cbbZoom, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_view->setZoom(cbbZoom->itemData(i).toInt()); });
    m_toolBar->addWidget(cbbZoom);
    chkSnap = named(new QCheckBox(QStringLiteral("对齐网格")), QStringLiteral("chkSnap"), QStringLiteral("对齐网格"));
    chkSnap->setChecked(true);
    chkSnap->setToolTip(QStringLiteral("拖动时对齐 2.5 毫米网格；按住 Alt 临时不对齐"));
    connect(chkSnap, &QCheckBox::toggled, this, [this](bool on) { m_scene->setGrid(m_scene->gridMm(), on); });
    m_toolBar->addWidget(chkSnap);
    cbbPage = named(new QComboBox, QStringLiteral("cbbPage"), QStringLiteral("页面"));
    for (Report::Page *p : m_doc->pages())
        cbbPage->addItem(p->name);
    connect(cbbPage, &QComboBox::currentIndexChanged, m_scene, &DesignerScene::setPageIndex);
    QAction *pageAction = m_toolBar->addWidget(cbbPage);
    pageAction->setVisible(cbbPage->count() > 1); // most templates have one page
}

QAction *TfrmDesigner::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

QString TfrmDesigner::statusText() const
{
    return lblStatus->text();
}

void TfrmDesigner::showStatus(const QString &text)
{
    lblStatus->setText(text);
}

void TfrmDesigner::updateTitle()
{
    if (!isVisible())
        return;
    setWindowTitle(QStringLiteral("%1 - %2%3")
                       .arg(m_caption, m_templateName, m_doc->isModified() ? QStringLiteral(" *") : QString()));
}

QString TfrmDesigner::addObject(const QString &kind, const QString &text)
{
    const QString band = m_scene->currentBand();
    Report::Band *b = m_doc->node(band) ? m_doc->node(band)->as<Report::Band>() : nullptr;
    if (!b) {
        ADOHelper::ShowHintBox(QStringLiteral("请先单击要放置对象的带区。"));
        return QString();
    }
    const double grid = Report::mmToPx(m_scene->gridMm());
    const double h = qMax(4.0, qMin(b->height - 2 * grid, 20.0));
    std::unique_ptr<Report::View> v;
    if (kind == QLatin1String("Memo")) {
        auto m = std::make_unique<Report::MemoView>();
        m->text = text.isEmpty() ? QStringLiteral("文本") : text;
        m->font.height = -12;
        m->vAlign = Report::VAlign::Center;
        m->wordWrap = false;
        m->geometry = QRectF(grid, grid, text.isEmpty() ? 120 : 180, qMax(h, 18.0));
        v = std::move(m);
    } else if (kind == QLatin1String("Picture")) {
        v = std::make_unique<Report::PictureView>();
        v->geometry = QRectF(grid, grid, 80, qMax(h, 40.0));
    } else if (kind == QLatin1String("Line")) {
        v = std::make_unique<Report::LineView>();
        v->geometry = QRectF(grid, grid, 150, 0);
    } else {
        v = std::make_unique<Report::ShapeView>();
        v->geometry = QRectF(grid, grid, 120, qMax(h, 18.0));
    }
    const QString name = m_doc->addObject(band, std::move(v));
    m_scene->selectNames({name});
    m_view->setFocus();
    return name;
}

void TfrmDesigner::deleteSelected()
{
    const QStringList names = m_scene->selectedNames();
    if (names.isEmpty()) {
        ADOHelper::ShowHintBox(QStringLiteral("请先选择要删除的对象。"));
        return;
    }
    m_doc->removeObjects(names);
}

void TfrmDesigner::editObject(const QString &name)
{
    Report::Node *n = m_doc->node(name);
    if (!n || !n->as<Report::View>())
        return;
    std::unique_ptr<Report::Node> edited;
    if (const auto *memo = n->as<Report::MemoView>()) {
        TfrmMemoEditor dlg(*memo, this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        edited = dlg.result();
    } else {
        TfrmObjectEditor dlg(*n->as<Report::View>(), this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        edited = dlg.result();
    }
    if (edited->name != name && (edited->name.isEmpty() || m_doc->node(edited->name))) {
        ADOHelper::ShowWarningBox(edited->name.isEmpty()
                                      ? QStringLiteral("对象名称不能为空，修改没有保存。")
                                      : QStringLiteral("名称“%1”已被其他对象使用，修改没有保存。").arg(edited->name));
        return;
    }
    const QString newName = edited->name;
    m_doc->replace(name, *edited, QStringLiteral("编辑 %1").arg(name));
    m_scene->selectNames({newName});
}

void TfrmDesigner::editBand(const QString &name)
{
    Report::Node *n = m_doc->node(name);
    Report::Band *band = n ? n->as<Report::Band>() : nullptr;
    Report::Page *page = m_doc->pageOf(name);
    if (!band || !page)
        return;
    QStringList children;
    for (Report::Band *b : page->bands())
        if (b->kind == Report::BandKind::Child)
            children << b->name;
    TfrmBandEditor dlg(*band, children, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_doc->replace(name, *dlg.result(), QStringLiteral("带区属性"));
}

void TfrmDesigner::editPage()
{
    const QList<Report::Page *> pages = m_doc->pages();
    if (pages.isEmpty())
        return;
    const Report::Page &page = *pages.value(m_scene->pageIndex(), pages.first());
    TfrmPageSetup dlg(page, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_doc->replace(page.name, *dlg.result(), QStringLiteral("页面设置"));
}

bool TfrmDesigner::save()
{
    QString error;
    if (!m_doc->save(&error)) {
        ADOHelper::ShowWarningBox(error);
        return false;
    }
    showStatus(QStringLiteral("提示: 模板已保存！"));
    return true;
}

TfrmPreview *TfrmDesigner::preview()
{
    const QList<Report::DataSet> sets = SampleNote::dataSets();
    const Report::LayoutInput in = PrintService::layoutInput(sets[0], sets[1], sets[2]);
    Report::PreparedReport doc = Report::ReportLayout::prepare(m_doc->document(), in);
    if (!doc.error.isEmpty()) {
        ADOHelper::ShowWarningBox(QStringLiteral("模板“%1”无法预览：%2。").arg(m_templateName, doc.error));
        return nullptr;
    }
    if (doc.pages.isEmpty()) {
        ADOHelper::ShowWarningBox(QStringLiteral("模板没有产生任何页面。"));
        return nullptr;
    }
    auto *w = new TfrmPreview(std::move(doc), this);
    w->setWindowTitle(QStringLiteral("预览（示例送货单） - %1").arg(m_templateName));
    w->setPdfName(m_templateName);
    w->show();
    return w;
}

void TfrmDesigner::reject()
{
    if (m_doc->isModified()) {
        if (ADOHelper::ShowConfirmBox(QStringLiteral("模板“%1”已修改，是否保存？").arg(m_templateName))) {
            if (!save())
                return;
        } else if (!ADOHelper::ShowConfirmBox(QStringLiteral("放弃对模板的修改并关闭设计器吗？"))) {
            return;
        }
    }
    QDialog::reject();
}
