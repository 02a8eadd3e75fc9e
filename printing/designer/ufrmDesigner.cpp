/*
 * Dialog that edits one report template. A DesignerDocument owns the model and its undo stack, and
 * the DesignerScene and DesignerView draw the current page, with the field tree, object tree and
 * property panel beside them. Toolbar actions and scene signals end up in this class. It opens the
 * memo, object, band and page editors and writes their results back through the document. Preview
 * fills the template with either a stored note or the made-up sample and opens it in a separate
 * window. The title shows an asterisk while the document is modified, and closing asks whether to
 * save.
 */
#include "ufrmDesigner.h"

#include "ADOHelper.h"
#include "DesignerDocument.h"
#include "DesignerEdits.h"
#include "DesignerItems.h"
#include "DesignerScene.h"
#include "DesignerView.h"
#include "FieldTree.h"
#include "ObjectTree.h"
#include "PropertyPanel.h"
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
#include <QMenu>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace Designer;

// The template name is the file name without its last suffix, so a.b.frx gives a.b.
TfrmDesigner::TfrmDesigner(std::unique_ptr<Report::Document> doc, const QString &path, QWidget *parent)
    : QDialog(parent), m_doc(new DesignerDocument(std::move(doc), path, this)),
      m_templateName(QFileInfo(path).completeBaseName())
{
    setObjectName(QStringLiteral("frmDesigner"));
    // A normal resizable window with minimise and maximise buttons, not a fixed dialog frame.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    // The scene needs the document and the view needs the scene, so they are created in this
    // order; the side panes share the same document and scene.
    m_scene = new DesignerScene(m_doc, this);
    m_view = new DesignerView(m_scene);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &TfrmDesigner::showContextMenu);
    m_fields = new FieldTree;
    m_objects = new ObjectTree(m_doc, m_scene);
    m_props = new PropertyPanel(m_doc, m_scene);
    // Three rows, so that every tool shows on a 1024-pixel screen in English
    // too (a toolbar that runs out of room hides the rest behind "»").
    m_toolBar = named(new QToolBar, QStringLiteral("tbDesigner"), QStringLiteral("设计工具栏"));
    m_bandBar = named(new QToolBar, QStringLiteral("tbBands"), QStringLiteral("页面与带区工具栏"));
    m_arrangeBar = named(new QToolBar, QStringLiteral("tbArrange"), QStringLiteral("对齐与显示工具栏"));
    // buildToolBar creates cbbPage and the other view controls, so the connections to them further
    // down must come after it.
    buildToolBar();
    buildArrangeBar();

    auto *fieldHint = named(new QLabel(QStringLiteral("把字段拖到带区上放置；双击字段：放到当前带区的空位")),
                            QStringLiteral("lblFieldHint"), QStringLiteral("字段说明"));
    fieldHint->setWordWrap(true);
    auto *fieldPage = new QWidget;
    auto *fieldLay = new QVBoxLayout(fieldPage);
    fieldLay->setContentsMargins(0, 0, 0, 0);
    fieldLay->addWidget(m_fields, 1);
    fieldLay->addWidget(fieldHint);
    auto *tabs = named(new QTabWidget, QStringLiteral("tabSide"), QStringLiteral("字段和对象"));
    tabs->addTab(fieldPage, QStringLiteral("数据字段"));
    tabs->addTab(m_objects, QStringLiteral("对象列表"));
    auto *propScroll = new QScrollArea;
    propScroll->setWidget(m_props);
    propScroll->setWidgetResizable(true);
    propScroll->setFrameShape(QFrame::NoFrame);
    auto *side = new QSplitter(Qt::Vertical);
    side->addWidget(tabs);
    side->addWidget(propScroll);
    side->setSizes({300, 360});
    auto *split = new QSplitter;
    split->addWidget(m_view);
    split->addWidget(side);
    split->setStretchFactor(0, 1);
    split->setSizes({690, 330});

    lblStatus = named(new QLabel, QStringLiteral("lblStatus"), QStringLiteral("状态"));
    lblFitWarning = named(new QLabel, QStringLiteral("lblFitWarning"), QStringLiteral("版面提醒"));
    lblFitWarning->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblFitWarning->setWordWrap(true);
    LanguageHelper::SetNoTranslate(lblFitWarning);
    auto *status = new QHBoxLayout;
    status->addWidget(lblStatus, 1);
    status->addWidget(lblFitWarning, 2);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(2);
    lay->addWidget(m_toolBar);
    lay->addWidget(m_bandBar);
    lay->addWidget(m_arrangeBar);
    lay->addWidget(split, 1);
    lay->addLayout(status);

    connect(m_scene, &DesignerScene::editObjectRequested, this, &TfrmDesigner::editObject);
    connect(m_scene, &DesignerScene::editBandRequested, this, &TfrmDesigner::editBand);
    connect(m_scene, &DesignerScene::editPageRequested, this, &TfrmDesigner::editPage);
    connect(m_scene, &DesignerScene::deleteRequested, this, &TfrmDesigner::deleteSelected);
    connect(m_scene, &DesignerScene::selectionDescribed, this, &TfrmDesigner::showStatus);
    // A field dropped on a band becomes a memo at the drop point; one chosen in the tree goes to
    // the first free spot of the current band.
    connect(m_scene, &DesignerScene::fieldDropped, this,
            [this](const QString &expression, const QString &band, const QPointF &pos) {
                addObjectAt(QStringLiteral("Memo"), expression, band, pos);
            });
    connect(m_fields, &FieldTree::fieldChosen, this,
            [this](const QString &expression) { addObject(QStringLiteral("Memo"), expression); });
    // The title is refreshed each time the undo stack turns clean or dirty.
    connect(m_doc->undoStack(), &QUndoStack::cleanChanged, this, &TfrmDesigner::updateTitle);
    connect(m_doc, &DesignerDocument::changed, this, &TfrmDesigner::checkFit);
    // The object tree is rebuilt for the chosen page; the scene switches pages through its own
    // connection made in buildToolBar.
    connect(cbbPage, &QComboBox::currentIndexChanged, m_objects, &ObjectTree::rebuild);

    placeWindow();
    m_view->setFocus();
    setWindowTitle(QStringLiteral("报表设计器"));
    LanguageHelper::TranslateForm(this);
    // Read after translation, so the title prefix is the translated text; updateTitle appends the
    // template name to it.
    m_caption = windowTitle(); // the template's name is added when shown
    // Runs once here so the warning matches the template as loaded, before any change signal
    // arrives.
    checkFit();
}

void TfrmDesigner::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e); // placed on the screen by WindowPlacement
    // The note list and the title are filled on showing rather than in the constructor;
    // updateTitle does nothing until the window is visible.
    fillPreviewNotes();
    updateTitle();
}

TfrmDesigner::~TfrmDesigner()
{
    // The document goes first; a scene clearing its selection must not tell anyone.
    m_scene->blockSignals(true);
}

void TfrmDesigner::buildToolBar()
{
    QUndoStack *undo = m_doc->undoStack();
    auto add = [this](const QString &name, const QString &text, const QKeySequence &key,
                      const std::function<void()> &slot) { return addTool(m_toolBar, name, text, key, slot); };
    add(QStringLiteral("actSave"), QStringLiteral("保存"), QKeySequence::Save, [this] { save(); });
    m_toolBar->addSeparator();
    QAction *u =
        add(QStringLiteral("actUndo"), QStringLiteral("撤销"), QKeySequence::Undo, [this] { m_doc->undo(); });
    // Redo is bound to Ctrl+Y explicitly rather than to the platform's redo key.
    QAction *r = add(QStringLiteral("actRedo"), QStringLiteral("重做"), QKeySequence(Qt::CTRL | Qt::Key_Y),
                     [this] { m_doc->redo(); });
    // canUndoChanged and canRedoChanged fire only on a change, so both actions start disabled to
    // match the empty stack.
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
    add(QStringLiteral("actAddCode"), QStringLiteral("条码/二维码"), QKeySequence(),
        [this] { addObject(QStringLiteral("Code")); })
        ->setToolTip(QStringLiteral("插入二维码或条码（内容为字段或表达式，在属性中选择码制）"));
    add(QStringLiteral("actDelete"), QStringLiteral("删除"), QKeySequence(), [this] { deleteSelected(); });
    m_toolBar->addSeparator();
    add(QStringLiteral("actCopy"), QStringLiteral("复制"), QKeySequence::Copy, [this] { copySelected(); });
    add(QStringLiteral("actCut"), QStringLiteral("剪切"), QKeySequence::Cut, [this] { cutSelected(); });
    add(QStringLiteral("actPaste"), QStringLiteral("粘贴"), QKeySequence::Paste, [this] { paste(); });
    add(QStringLiteral("actToFront"), QStringLiteral("置前"), QKeySequence(),
        [this] { reorderSelected(true); })->setToolTip(QStringLiteral("移到最前"));
    add(QStringLiteral("actToBack"), QStringLiteral("置后"), QKeySequence(),
        [this] { reorderSelected(false); })->setToolTip(QStringLiteral("移到最后"));
    add(QStringLiteral("actDuplicate"), QStringLiteral("再制"), QKeySequence(Qt::CTRL | Qt::Key_D),
        [this] { duplicateSelected(); });
    addTool(m_bandBar, QStringLiteral("actPage"), QStringLiteral("页面设置"), QKeySequence(), [this] { editPage(); });
    m_bandBar->addSeparator();

    cbbZoom = named(new QComboBox, QStringLiteral("cbbZoom"), QStringLiteral("缩放"));
    // Each zoom entry carries its percentage as data; the whole-page entry carries 0, which the
    // handler replaces with fitZoom for the current viewport.
    for (int z : {50, 75, 100, 125, 150, 200})
        cbbZoom->addItem(QStringLiteral("%1%").arg(z), z);
    cbbZoom->addItem(QStringLiteral("整页"), 0); // the whole page in the window
    // Index 2 is 100%.
    cbbZoom->setCurrentIndex(2);
    connect(cbbZoom, &QComboBox::currentIndexChanged, this, [this](int i) {
        const int z = cbbZoom->itemData(i).toInt();
        m_view->setZoom(z > 0 ? z : fitZoom());
    });
    m_viewTools << cbbZoom;
    cbbGrid = named(new QComboBox, QStringLiteral("cbbGrid"), QStringLiteral("网格间距"));
    for (double mm : {1.0, 2.5, 5.0, 10.0})
        cbbGrid->addItem(QStringLiteral("%1 mm").arg(mm), mm);
    // Index 1 is 2.5 mm, the spacing the snap tooltip names.
    cbbGrid->setCurrentIndex(1);
    cbbGrid->setToolTip(QStringLiteral("网格间距"));
    // Changing the spacing keeps the snap setting, and toggling snap keeps the scene's current
    // spacing.
    connect(cbbGrid, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_scene->setGrid(cbbGrid->itemData(i).toDouble(), chkSnap->isChecked()); });
    m_viewTools << cbbGrid;
    chkSnap = named(new QCheckBox(QStringLiteral("对齐网格")), QStringLiteral("chkSnap"), QStringLiteral("对齐网格"));
    chkSnap->setChecked(true);
    chkSnap->setToolTip(QStringLiteral("拖动时对齐 2.5 毫米网格；按住 Alt 临时不对齐"));
    connect(chkSnap, &QCheckBox::toggled, this, [this](bool on) { m_scene->setGrid(m_scene->gridMm(), on); });
    m_viewTools << chkSnap;
    cbbPage = named(new QComboBox, QStringLiteral("cbbPage"), QStringLiteral("页面"));
    // One entry per page in document order, so the combo index is the page index the scene takes.
    for (Report::Page *p : m_doc->pages())
        cbbPage->addItem(p->name);
    connect(cbbPage, &QComboBox::currentIndexChanged, m_scene, &DesignerScene::setPageIndex);
    QAction *pageAction = m_bandBar->addWidget(cbbPage); // after 页面设置; the bands follow
    // The page combo's action is hidden when the template has only one page.
    pageAction->setVisible(cbbPage->count() > 1); // most templates have one page
}

int TfrmDesigner::fitZoom() const
{
    const QList<Report::Page *> pages = m_doc->pages();
    const Report::Page *page = pages.value(m_scene->pageIndex(), nullptr);
    // With no page at the scene's index the zoom falls back to 100%.
    if (!page)
        return 100;
    // The paper and the band captions left of it, with a little room.
    const QSizeF need(Report::mmToPx(page->paperWidth) + 140, Report::mmToPx(page->paperHeight) + 60);
    const QSize room = m_view->viewport()->size();
    // The smaller ratio wins so the page fits both ways, and the result is truncated: paper of 800
    // × 1100 px needs 940 × 1160, and a 700 × 580 viewport gives min(0.74, 0.5) × 100 = 50.
    return int(qMin(room.width() / need.width(), room.height() / need.height()) * 100);
}

void TfrmDesigner::showContextMenu(const QPoint &at)
{
    // What the toolbars offer for the objects under the mouse, in one place.
    if (QGraphicsItem *item = m_view->itemAt(at)) {
        // Right-clicking an unselected object selects only that object; right-clicking one already
        // selected keeps the whole selection, so the menu acts on all of it. Items that are not
        // objects leave the selection alone.
        auto *obj = dynamic_cast<ObjectItem *>(item);
        if (obj && !m_scene->selectedNames().contains(obj->name()))
            m_scene->selectNames({obj->name()});
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuObject"));
    // An empty name marks a separator; the entries are the toolbar's own actions, so they share
    // its enabled state and shortcuts.
    for (const char *name : {"actCut", "actCopy", "actPaste", "actDelete", "", "actToFront", "actToBack", ""})
        if (*name)
            menu.addAction(action(QLatin1String(name)));
        else
            menu.addSeparator();
    QMenu *align = menu.addMenu(QStringLiteral("对齐"));
    align->setObjectName(QStringLiteral("mnuAlign"));
    // Each align entry is a new action labelled with the original's tooltip that triggers the
    // original; names that action() cannot find are skipped.
    for (const char *name : {"actAlignLeft", "actAlignRight", "actAlignTop", "actAlignBottom", "actAlignHCenter",
                             "actAlignVCenter", "actSameWidth", "actSameHeight", "actSpaceH", "actSpaceV"})
        if (QAction *a = action(QLatin1String(name))) {
            QAction *copy = align->addAction(a->toolTip(), a, &QAction::trigger);
            // The Menu suffix keeps these copies' names apart from the toolbar actions' names.
            copy->setObjectName(QLatin1String(name) + QStringLiteral("Menu"));
        }
    menu.addSeparator();
    // The selection is captured when the menu opens; Properties is enabled only for exactly one
    // object.
    const QStringList selected = m_scene->selectedNames();
    QAction *props = menu.addAction(QStringLiteral("属性…"), this, [this, selected] {
        if (selected.size() == 1)
            editObject(selected.first());
    });
    props->setObjectName(QStringLiteral("actPropertiesMenu"));
    props->setEnabled(selected.size() == 1);
    LanguageHelper::TranslateForm(&menu);
    // at is in viewport coordinates and is mapped to the screen; exec blocks until the menu
    // closes.
    menu.exec(m_view->viewport()->mapToGlobal(at));
}

QAction *TfrmDesigner::action(const QString &objectName) const
{
    // Searches every descendant of the dialog and returns null when no action has that name.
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
    // Before the window is shown the title is left alone; showEvent calls this again once it is
    // visible.
    if (!isVisible())
        return;
    setWindowTitle(QStringLiteral("%1 - %2%3")
                       .arg(m_caption, m_templateName, m_doc->isModified() ? QStringLiteral(" *") : QString()));
}

QString TfrmDesigner::addObject(const QString &kind, const QString &text)
{
    QString band = m_scene->currentBand();
    // The current band may be empty or may name a node that is not a band.
    if (!m_doc->node(band) || !m_doc->node(band)->as<Report::Band>()) {
        // A page without bands gets one rather than a dead end: detail
        // fields a master data band, everything else a report title.
        const QList<Report::Page *> pages = m_doc->pages();
        const Report::Page *page = pages.value(m_scene->pageIndex(), nullptr);
        // A page that already has bands, or no page at all, gets a hint asking for a band to be
        // clicked; only a page with no bands gets one added.
        if (!page || !page->bands().isEmpty()) {
            ADOHelper::ShowHintBox(QStringLiteral("请先单击要放置对象的带区。"));
            return QString();
        }
        // Text starting with [frxDsDetail. is a detail field and gets a master data band; anything
        // else gets a report title band.
        band = addBand(text.startsWith(QStringLiteral("[frxDsDetail.")) ? Report::BandKind::MasterData
                                                                          : Report::BandKind::ReportTitle);
        if (band.isEmpty())
            return QString();
    }
    // The point (-1, -1) asks addObjectAt for the band's first free spot.
    return addObjectAt(kind, text, band, QPointF(-1, -1));
}

// pos (-1, -1): the first free place of the band.
QString TfrmDesigner::addObjectAt(const QString &kind, const QString &text, const QString &band, const QPointF &pos)
{
    Report::Band *b = m_doc->node(band) ? m_doc->node(band)->as<Report::Band>() : nullptr;
    if (!b)
        return QString();
    // The grid is converted to pixels, the unit of band heights and object geometry.
    const double grid = Report::mmToPx(m_scene->gridMm());
    // The default height is the band height less two grid steps, kept between 4 and 20 px: a 30 px
    // band with a 10 px grid gives 10, a 100 px band gives 20. Memos and shapes then raise it to
    // at least 18, pictures to 40 and codes to 76.
    const double h = qMax(4.0, qMin(b->height - 2 * grid, 20.0));
    std::unique_ptr<Report::View> v;
    QSizeF size;
    if (kind == QLatin1String("Memo")) {
        auto m = std::make_unique<Report::MemoView>();
        m->text = text.isEmpty() ? QStringLiteral("文本") : text;
        m->font.height = -12;
        m->vAlign = Report::VAlign::Center;
        m->wordWrap = false;
        // An empty memo gets the placeholder text and a narrower box than one holding a field.
        size = QSizeF(text.isEmpty() ? 120 : 180, qMax(h, 18.0));
        v = std::move(m);
    } else if (kind == QLatin1String("Picture")) {
        v = std::make_unique<Report::PictureView>();
        size = QSizeF(80, qMax(h, 40.0));
    } else if (kind == QLatin1String("Code")) {
        // The note number is what a code on a delivery note most often carries.
        auto c = std::make_unique<Report::CodeView>();
        c->expression = text.isEmpty() ? QStringLiteral("[frxDsMain.\"DeliveryNO\"]") : text;
        const double side = qMax(h, 76.0);
        size = QSizeF(side, side);
        v = std::move(c);
    } else if (kind == QLatin1String("Line")) {
        v = std::make_unique<Report::LineView>();
        // A line has zero height: a horizontal stroke 150 px long.
        size = QSizeF(150, 0);
    } else {
        // Any kind not named above becomes a shape.
        v = std::make_unique<Report::ShapeView>();
        size = QSizeF(120, qMax(h, 18.0));
    }
    // Only x is checked, so any point with x of zero or more is used as given.
    const QPointF at = pos.x() < 0 ? Edits::freeSpot(*b, size, grid) : pos;
    v->geometry = QRectF(at, size);
    // The document chooses and returns the new object's name, which then becomes the selection in
    // the object's band.
    const QString name = m_doc->addObject(band, std::move(v));
    m_scene->setCurrentBand(band);
    m_scene->selectNames({name});
    m_view->setFocus();
    return name;
}

void TfrmDesigner::deleteSelected()
{
    const QStringList names = m_scene->selectedNames();
    // An empty selection shows a hint and changes nothing.
    if (names.isEmpty()) {
        ADOHelper::ShowHintBox(QStringLiteral("请先选择要删除的对象。"));
        return;
    }
    removeUnlocked(names);
}

// Locked objects are never removed by a stray Delete or Cut; the others go.
bool TfrmDesigner::removeUnlocked(const QStringList &names)
{
    // Names the scene reports as locked are filtered out here.
    const QStringList removable = m_scene->unlocked(names);
    if (removable.isEmpty()) {
        ADOHelper::ShowHintBox(QStringLiteral("选中的对象已锁定，不能删除。\n请先在属性中取消“锁定位置和大小”。"));
        // False only when every named object is locked; nothing is removed then.
        return false;
    }
    // With 5 names of which 2 are locked, 3 are removed and the status line reports 2.
    m_doc->removeObjects(removable);
    if (removable.size() < names.size())
        showStatus(QStringLiteral("提示: %1 个锁定的对象没有删除").arg(names.size() - removable.size()));
    return true;
}

void TfrmDesigner::editObject(const QString &name)
{
    Report::Node *n = m_doc->node(name);
    // Bands, pages and unknown names are ignored here; editBand and editPage handle those.
    if (!n || !n->as<Report::View>())
        return;
    std::unique_ptr<Report::Node> edited;
    // Memos get the memo editor; every other view gets the generic object editor.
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
    // A rename is refused when the new name is empty or already used by another node; keeping the
    // old name always passes. After the warning nothing is changed.
    if (edited->name != name && (edited->name.isEmpty() || m_doc->node(edited->name))) {
        ADOHelper::ShowWarningBox(edited->name.isEmpty()
                                      ? QStringLiteral("对象名称不能为空，修改没有保存。")
                                      : QStringLiteral("名称“%1”已被其他对象使用，修改没有保存。").arg(edited->name));
        return;
    }
    const QString newName = edited->name;
    // The old name locates the node to replace; the text describes the edit.
    m_doc->replace(name, *edited, QStringLiteral("编辑 %1").arg(name));
    // The selection goes by the new name, since after a rename the old one no longer exists.
    m_scene->selectNames({newName});
}

void TfrmDesigner::editBand(const QString &name)
{
    Report::Node *n = m_doc->node(name);
    Report::Band *band = n ? n->as<Report::Band>() : nullptr;
    Report::Page *page = m_doc->pageOf(name);
    if (!band || !page)
        return;
    // Only Child bands of the same page are offered as the band to follow this one.
    QStringList children;
    for (Report::Band *b : page->bands())
        if (b->kind == Report::BandKind::Child)
            children << b->name;
    TfrmBandEditor dlg(*band, children, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    std::unique_ptr<Report::Band> edited = dlg.result();
    if (edited->name != name && (edited->name.isEmpty() || m_doc->node(edited->name))) {
        ADOHelper::ShowWarningBox(edited->name.isEmpty()
                                      ? QStringLiteral("带区名称不能为空，修改没有保存。")
                                      : QStringLiteral("名称“%1”已被其他对象使用，修改没有保存。").arg(edited->name));
        return;
    }
    Edits::editBand(*m_doc, name, *edited);
    // The current band follows a rename.
    m_scene->setCurrentBand(edited->name);
}

void TfrmDesigner::editPage()
{
    const QList<Report::Page *> pages = m_doc->pages();
    if (pages.isEmpty())
        return;
    // An out-of-range page index falls back to the first page, which exists past the check above.
    const Report::Page &page = *pages.value(m_scene->pageIndex(), pages.first());
    TfrmPageSetup dlg(page, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_doc->replace(page.name, *dlg.result(), QStringLiteral("页面设置"));
}

bool TfrmDesigner::save()
{
    QString error;
    // On failure the document's error text is shown, and returning false keeps reject from closing
    // the window.
    if (!m_doc->save(&error)) {
        ADOHelper::ShowWarningBox(error);
        return false;
    }
    showStatus(QStringLiteral("提示: 模板已保存！"));
    return true;
}

TfrmPreview *TfrmDesigner::preview()
{
    // A stored note when one is chosen, else the made-up one.
    const QString no = cbbPreviewNote->currentData().toString();
    Report::DataSet main, detail, setting;
    // An empty item data means the sample entry; any other value is a stored note number.
    if (no.isEmpty()) {
        // dataSets returns main, detail and settings in that order.
        const QList<Report::DataSet> sets = SampleNote::dataSets();
        main = sets[0];
        detail = sets[1];
        setting = sets[2];
    } else if (!PrintService::readNote(no, &main, &detail, &setting)) {
        return nullptr;
    }
    const Report::LayoutInput in = PrintService::layoutInput(main, detail, setting);
    Report::PreparedReport doc = Report::ReportLayout::prepare(m_doc->document(), in);
    // A layout error and an empty page list both stop with a warning and return null.
    if (!doc.error.isEmpty()) {
        ADOHelper::ShowWarningBox(QStringLiteral("模板“%1”无法预览：%2。").arg(m_templateName, doc.error));
        return nullptr;
    }
    if (doc.pages.isEmpty()) {
        ADOHelper::ShowWarningBox(QStringLiteral("模板没有产生任何页面。"));
        return nullptr;
    }
    // The preview window is parented to the designer and shown without blocking, so each call
    // opens another one.
    auto *w = new TfrmPreview(std::move(doc), this);
    w->setWindowTitle(QStringLiteral("预览（%1） - %2")
                          .arg(no.isEmpty() ? QStringLiteral("示例送货单") : QStringLiteral("送货单 ") + no,
                               m_templateName));
    w->setPdfName(m_templateName);
    w->show();
    return w;
}

void TfrmDesigner::reject()
{
    // Esc and the close button both end here. Yes saves, and the window closes only if the save
    // succeeds. No asks again before dropping the changes, and a second no keeps the designer
    // open.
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
