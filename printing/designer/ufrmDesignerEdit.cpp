// The designer's clipboard, band and arranging commands, its fit check,
// the choice of note to preview with and the window's size.
#include "ufrmDesigner.h"

#include "ADOHelper.h"
#include "DesignerDocument.h"
#include "DesignerEdits.h"
#include "DesignerItems.h"
#include "DesignerScene.h"
#include "DesignerView.h"
#include "FieldTree.h"
#include "FitCheck.h"
#include "IniHelper.h"
#include "WindowPlacement.h"
#include "PrintService.h"
#include "report/Fr3Io.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

using namespace Designer;

namespace
{

// Private MIME format for copied objects on the system clipboard. paste() reads only this format,
// so text or images on the clipboard yield an empty fragment and nothing is pasted.
const QString ClipMime = QStringLiteral("application/x-kaidan-report-objects");
// Key in the "Main" ini section holding the window size as "WIDTHxHEIGHT". done() writes it and
// placeWindow() reads it.
const QString SizeKey = QStringLiteral("DesignerSize");

// Geometries of the objects in a clipboard fragment.
QList<QRectF> clipGeometries(const QByteArray &clip)
{
    QList<QRectF> out;
    // The fragment is parsed back into a node tree, and only direct children that are views
    // contribute, in fragment order. An unreadable fragment gives an empty list, which paste()
    // treats as no overlap.
    if (auto n = Report::Fr3::readNode(clip))
        for (const auto &c : n->children)
            if (const auto *v = c->as<Report::View>())
                out << v->geometry;
    return out;
}

} // namespace

// Creates an action owned by the dialog and adds it to the bar. The toolbar's button is named
// "btn" plus the action name minus its first three characters, so "actAlignLeft" gives
// "btnAlignLeft". A non-empty shortcut is appended to the tooltip in the platform's notation.
QAction *TfrmDesigner::addTool(QToolBar *bar, const QString &name, const QString &text, const QKeySequence &key,
                               const std::function<void()> &slot)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    }
    connect(a, &QAction::triggered, this, slot);
    bar->addAction(a);
    // The toolbar creates the button only in addAction, so widgetForAction must follow it.
    QWidget *w = bar->widgetForAction(a);
    w->setObjectName(QStringLiteral("btn") + name.mid(3));
    w->setAccessibleName(text);
    return a;
}

void TfrmDesigner::buildArrangeBar()
{
    using Report::BandKind;
    QToolBar *bar = m_bandBar;
    // The button's own trigger is empty; the menu attached below carries the band kinds.
    QAction *add = addTool(bar, QStringLiteral("actAddBand"), QStringLiteral("添加带区"), QKeySequence(), [] {});
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuAddBand"));
    const std::pair<BandKind, QString> kinds[] = {{BandKind::ReportTitle, QStringLiteral("报表标题")},
                                                  {BandKind::PageHeader, QStringLiteral("页眉")},
                                                  {BandKind::Header, QStringLiteral("表头（列标题）")},
                                                  {BandKind::MasterData, QStringLiteral("明细数据 frxDsDetail")},
                                                  {BandKind::Child, QStringLiteral("子带区（明细的空行）")},
                                                  {BandKind::Footer, QStringLiteral("数据页脚")},
                                                  {BandKind::ReportSummary, QStringLiteral("报表汇总")},
                                                  {BandKind::PageFooter, QStringLiteral("页脚")}};
    for (const auto &[kind, text] : kinds) {
        QAction *a = menu->addAction(text);
        // Each entry is named "actAddBand" plus the band's element name without its first four
        // characters.
        a->setObjectName(QStringLiteral("actAddBand") + Report::Band::elementFor(kind).mid(4));
        // kind = kind copies the structured binding into the lambda, since C++17 does not allow
        // capturing a binding directly.
        connect(a, &QAction::triggered, this, [this, kind = kind] { addBand(kind); });
    }
    add->setMenu(menu);
    // InstantPopup opens the menu on a plain click, because the action itself does nothing.
    if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(add)))
        b->setPopupMode(QToolButton::InstantPopup);
    addTool(bar, QStringLiteral("actRemoveBand"), QStringLiteral("删除带区"), QKeySequence(), [this] { removeBand(); });
    addTool(bar, QStringLiteral("actBandUp"), QStringLiteral("上移"), QKeySequence(), [this] { moveBand(-1); })
        ->setToolTip(QStringLiteral("带区上移"));
    addTool(bar, QStringLiteral("actBandDown"), QStringLiteral("下移"), QKeySequence(), [this] { moveBand(1); })
        ->setToolTip(QStringLiteral("带区下移"));
    addTool(bar, QStringLiteral("actBand"), QStringLiteral("带区属性"), QKeySequence(),
            [this] { editBand(m_scene->currentBand()); });
    bar->addSeparator();
    auto *lbl = named(new QLabel(QStringLiteral("预览数据")), QStringLiteral("lblPreviewNote"),
                      QStringLiteral("预览数据"));
    bar->addWidget(lbl);
    cbbPreviewNote = named(new QComboBox, QStringLiteral("cbbPreviewNote"), QStringLiteral("预览数据"));
    cbbPreviewNote->setMinimumContentsLength(16);
    cbbPreviewNote->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The first entry, with empty data, stands for the sample delivery note. fillPreviewNotes()
    // rebuilds the list with this entry always at index 0.
    cbbPreviewNote->addItem(QStringLiteral("示例送货单"), QString());
    bar->addWidget(cbbPreviewNote);

    bar = m_arrangeBar;
    // Short captions so both toolbars fit a 1024-pixel screen; the tooltips say it in full.
    const std::tuple<const char *, QString, QString, Edits::Arrange> arranges[] = {
        {"actAlignLeft", QStringLiteral("左齐"), QStringLiteral("左对齐"), Edits::Arrange::Left},
        {"actAlignRight", QStringLiteral("右齐"), QStringLiteral("右对齐"), Edits::Arrange::Right},
        {"actAlignTop", QStringLiteral("顶齐"), QStringLiteral("顶端对齐"), Edits::Arrange::Top},
        {"actAlignBottom", QStringLiteral("底齐"), QStringLiteral("底端对齐"), Edits::Arrange::Bottom},
        {"actAlignHCenter", QStringLiteral("横中"), QStringLiteral("水平居中对齐"), Edits::Arrange::HCenter},
        {"actAlignVCenter", QStringLiteral("竖中"), QStringLiteral("垂直居中对齐"), Edits::Arrange::VCenter},
        {"actSameWidth", QStringLiteral("同宽"), QStringLiteral("同样宽度"), Edits::Arrange::SameWidth},
        {"actSameHeight", QStringLiteral("同高"), QStringLiteral("同样高度"), Edits::Arrange::SameHeight},
        {"actSpaceH", QStringLiteral("横等距"), QStringLiteral("横向等距分布"), Edits::Arrange::SpaceH},
        {"actSpaceV", QStringLiteral("竖等距"), QStringLiteral("纵向等距分布"), Edits::Arrange::SpaceV}};
    // A false return from arrangeSelected is reported as too few objects selected. The message
    // asks for three objects for the two spacing operations and two for the rest.
    for (const auto &[name, text, tip, op] : arranges) {
        QAction *a = addTool(bar, QLatin1String(name), text, QKeySequence(), [this, op = op] {
            const bool spread = op == Edits::Arrange::SpaceH || op == Edits::Arrange::SpaceV;
            if (!m_scene->arrangeSelected(op))
                showStatus(spread ? QStringLiteral("提示: 请至少选择三个对象（按住 Ctrl 单击或框选）！")
                                  : QStringLiteral("提示: 请至少选择两个对象（按住 Ctrl 单击或框选）！"));
        });
        a->setToolTip(tip);
        bar->widgetForAction(a)->setAccessibleName(tip);
    }
    bar->addSeparator();
    // The widgets listed in m_viewTools are appended after the alignment tools, so they appear
    // only if the list was filled before this call.
    for (QWidget *w : std::as_const(m_viewTools))
        bar->addWidget(w);
}

void TfrmDesigner::fillPreviewNotes()
{
    // The previous choice is remembered by its note number, because indices change when the list
    // is rebuilt.
    const QString was = cbbPreviewNote->currentData().toString();
    // True while the list holds only the sample entry, that is, on the first fill.
    const bool first = cbbPreviewNote->count() <= 1;
    cbbPreviewNote->clear();
    cbbPreviewNote->addItem(QStringLiteral("示例送货单"), QString());
    // Up to 30 notes are listed, each shown as "number customer", or as the number alone when the
    // customer is empty. The note number is the item data.
    for (const auto &[no, customer] : PrintService::recentNotes(30))
        cbbPreviewNote->addItem(customer.isEmpty() ? no : QStringLiteral("%1 %2").arg(no, customer), no);
    // The newest note by default; a choice made stays while it exists.
    const int keep = cbbPreviewNote->findData(was);
    // On a first fill with 5 notes, the count is 6 and index min(1, 5) = 1 is chosen; with no
    // notes, min(1, 0) = 0 selects the sample. Later, if the chosen note is gone, findData returns
    // -1 and qMax turns it into 0.
    cbbPreviewNote->setCurrentIndex(first ? qMin(1, cbbPreviewNote->count() - 1) : qMax(0, keep));
}

void TfrmDesigner::copySelected()
{
    // An empty result, as when nothing is selected, only shows a hint and leaves the clipboard
    // unchanged.
    const QByteArray clip = Edits::copyObjects(*m_doc, m_scene->selectedNames());
    if (clip.isEmpty()) {
        showStatus(QStringLiteral("提示: 请先选择要复制的对象！"));
        return;
    }
    // The clipboard takes ownership of the QMimeData object.
    auto *data = new QMimeData;
    data->setData(ClipMime, clip);
    QApplication::clipboard()->setMimeData(data);
    showStatus(QStringLiteral("提示: 已复制 %1 个对象！").arg(m_scene->selectedNames().size()));
}

void TfrmDesigner::cutSelected()
{
    // Checked here as well, so cut shows its own hint instead of copy's.
    if (m_scene->selectedNames().isEmpty()) {
        showStatus(QStringLiteral("提示: 请先选择要剪切的对象！"));
        return;
    }
    copySelected();
    // The selection is read again after copying, because copySelected() does not change it.
    removeUnlocked(m_scene->selectedNames());
}

QStringList TfrmDesigner::paste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    const QByteArray clip = data ? data->data(ClipMime) : QByteArray();
    const QString band = m_scene->currentBand();
    // Nothing is pasted when the clipboard has no fragment in this format or the current band name
    // does not resolve to a node.
    if (clip.isEmpty() || !m_doc->node(band)) {
        showStatus(QStringLiteral("提示: 剪贴板里没有可粘贴的对象！"));
        return {};
    }
    // Pasted where the copies would cover their originals, they shift by a grid step.
    const double step = Report::mmToPx(m_scene->gridMm());
    QList<QRectF> taken;
    for (const auto &c : m_doc->node(band)->children)
        if (const auto *v = c->as<Report::View>())
            taken << v->geometry;
    const QList<QRectF> rects = clipGeometries(clip);
    QPointF offset;
    // Only the first clipped rectangle is tested, and only for exact equality with an existing
    // geometry. With a 5 mm grid, a copy pasted into its own band shifts 5 mm right and down, and
    // a second paste shifts 10 mm, stopping after 50 steps.
    for (int i = 0; i < 50 && !rects.isEmpty() && taken.contains(rects.first().translated(offset)); ++i)
        offset += QPointF(step, step);
    const QStringList names = Edits::pasteObjects(*m_doc, band, clip, offset, QStringLiteral("粘贴"));
    // The new names become the selection, so the copies can be moved at once.
    m_scene->selectNames(names);
    return names;
}

void TfrmDesigner::reorderSelected(bool front)
{
    const QStringList selected = m_scene->selectedNames();
    if (selected.isEmpty()) {
        showStatus(QStringLiteral("提示: 请先选择对象！"));
        return;
    }
    Edits::reorder(*m_doc, selected, front);
    // The same names are selected again after the reorder.
    m_scene->selectNames(selected);
}

QStringList TfrmDesigner::duplicateSelected()
{
    const QStringList selected = m_scene->selectedNames();
    if (selected.isEmpty()) {
        showStatus(QStringLiteral("提示: 请先选择要再制的对象！"));
        return {};
    }
    const double step = Report::mmToPx(m_scene->gridMm());
    QStringList names;
    // All copies are made between one beginMacro and endMacro under one label.
    m_doc->beginMacro(QStringLiteral("再制"));
    for (const QString &n : selected) {
        Report::Band *band = m_doc->bandOf(n);
        // Names with no band are skipped without a message.
        if (!band)
            continue;
        const QString bandName = band->name;
        // Each object is copied and pasted on its own into its own band, shifted one grid step
        // right and down.
        names << Edits::pasteObjects(*m_doc, bandName, Edits::copyObjects(*m_doc, {n}), QPointF(step, step),
                                     QStringLiteral("再制"));
    }
    m_doc->endMacro();
    m_scene->selectNames(names);
    return names;
}

QString TfrmDesigner::addBand(Report::BandKind kind)
{
    const QList<Report::Page *> pages = m_doc->pages();
    // value() returns null for an out-of-range page index, so the method then returns an empty
    // name and adds nothing.
    const Report::Page *page = pages.value(m_scene->pageIndex(), nullptr);
    if (!page)
        return QString();
    // The current band is passed to Edits::addBand as the placement reference. The new band then
    // becomes current.
    const QString name = Edits::addBand(*m_doc, page->name, kind, m_scene->currentBand());
    m_scene->setCurrentBand(name);
    showStatus(QStringLiteral("提示: 已添加带区 %1！").arg(name));
    return name;
}

void TfrmDesigner::removeBand()
{
    const QString band = m_scene->currentBand();
    Report::Node *n = m_doc->node(band);
    if (!n || !n->as<Report::Band>()) {
        showStatus(QStringLiteral("提示: 请先单击要删除的带区！"));
        return;
    }
    // Only direct children are counted. An empty band is removed without asking, and declining the
    // confirmation removes nothing.
    const int objects = int(n->children.size());
    if (objects > 0 &&
        !ADOHelper::ShowConfirmBox(QStringLiteral("带区“%1”上有 %2 个对象，一起删除吗？").arg(band).arg(objects)))
        return;
    Edits::removeBand(*m_doc, band);
}

void TfrmDesigner::moveBand(int step)
{
    // A false return means the move was refused; the message says bands can only swap places with
    // bands of the same kind.
    if (!Edits::moveBand(*m_doc, m_scene->currentBand(), step))
        showStatus(QStringLiteral("提示: 带区按类型依次打印，只能在同类带区之间调换位置！"));
}

QString TfrmDesigner::fitWarning() const
{
    // Reads the label text back, so it reflects the last checkFit() run.
    return lblFitWarning->text();
}

void TfrmDesigner::checkFit()
{
    // What the template already had when opened (a caption deliberately
    // running down the page) is no news; only what the edits bring is told.
    QStringList w = FitCheck::warnings(m_doc->document());
    // The first call records the warnings present when the template was opened.
    if (!m_fitBaselineSet) {
        m_fitBaseline = w;
        m_fitBaselineSet = true;
    }
    // Warnings are matched by exact text, so a baseline warning whose wording changes after an
    // edit counts as new.
    w.removeIf([this](const QString &s) { return m_fitBaseline.contains(s); });
    QString text;
    if (!w.isEmpty()) {
        // At most three warnings are shown. With five, the first three are joined and the total
        // "5" is added, while the tooltip lists all five.
        text = QStringLiteral("注意: ") + w.mid(0, 3).join(QStringLiteral("；"));
        if (w.size() > 3)
            text += QStringLiteral(" 等 %1 处").arg(w.size());
        text += QStringLiteral("！");
    }
    lblFitWarning->setText(text);
    lblFitWarning->setToolTip(w.join(QLatin1Char('\n')));
}

void TfrmDesigner::placeWindow()
{
    // The size the user left it at, never larger than the screen it opens on.
    QSize want(1180, 760);
    const QStringList parts = IniHelper::ReadIniString(QStringLiteral("Main"), SizeKey, QString()).split(QLatin1Char('x'));
    // The stored size is used only if it splits into exactly two numbers of at least 600 and 400.
    // Otherwise the window uses the default 1180x760.
    if (parts.size() == 2 && parts[0].toInt() >= 600 && parts[1].toInt() >= 400)
        want = QSize(parts[0].toInt(), parts[1].toInt());
    const QScreen *s = QGuiApplication::primaryScreen();
    if (s) {
        const QRect area = WindowPlacement::usableArea(s->availableGeometry());
        // With a usable area of 1366x728, for example, 1180x760 is bounded to 1180x688.
        want = want.boundedTo(QSize(area.width() - 16, area.height() - 40)); // room for the frame and title
    }
    // The minimum is 600x400 unless the screen bound is smaller, so the minimum never exceeds the
    // size just set.
    setMinimumSize(QSize(600, 400).boundedTo(want));
    resize(want);
}

void TfrmDesigner::done(int r)
{
    // The size is saved only for a normal window, so closing while maximized or full screen keeps
    // the size remembered before.
    if (!isMaximized() && !isFullScreen())
        IniHelper::WriteIniString(QStringLiteral("Main"), SizeKey,
                                  QStringLiteral("%1x%2").arg(width()).arg(height()));
    QDialog::done(r);
}
