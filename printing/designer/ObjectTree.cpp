/*
 * Shows the scene's current page as a two-column tree, with one top-level item per band in print
 * order and that band's view objects beneath it, and keeps the tree's selection and the scene's
 * selection in step. rebuild runs on every document change and throws away all items, so the
 * pointers in m_items are valid only until the next rebuild. Selection flows both ways, through
 * followScene and selectInScene, and the shared m_syncing flag stops each of them from echoing the
 * other's change back.
 */
#include "ObjectTree.h"

#include "DesignerDocument.h"
#include "DesignerItems.h"
#include "DesignerScene.h"

#include <QHeaderView>

namespace Designer
{

namespace
{

// Both roles sit on column 0. NameRole finds the band or object again, and BandRole lets
// selectInScene tell bands from objects.
constexpr int NameRole = Qt::UserRole + 1;
constexpr int BandRole = Qt::UserRole + 2;

QString describe(const Report::View &v)
{
    if (const auto *m = v.as<Report::MemoView>()) {
        QString t = m->text.simplified();
        // A 30-character text keeps its first 23 characters plus the ellipsis, which makes 24 in
        // all.
        if (t.size() > 24)
            t = t.left(23) + QStringLiteral("…");
        return QStringLiteral("文本 %1").arg(t);
    }
    if (v.as<Report::PictureView>())
        return QStringLiteral("图片");
    if (v.as<Report::LineView>())
        return QStringLiteral("线条");
    if (v.as<Report::ShapeView>())
        return QStringLiteral("矩形");
    if (const auto *c = v.as<Report::CodeView>())
        return Report::CodeSymbol::kindCaption(c->kind) + QLatin1Char(' ') + c->expression.simplified().left(24);
    return QString();
}

} // namespace

ObjectTree::ObjectTree(DesignerDocument *doc, DesignerScene *scene, QWidget *parent)
    : QTreeWidget(parent), m_doc(doc), m_scene(scene)
{
    setObjectName(QStringLiteral("tvObjects"));
    setAccessibleName(QStringLiteral("对象列表"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("名称"), QStringLiteral("内容")});
    header()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setRootIsDecorated(true);
    connect(doc, &DesignerDocument::changed, this, &ObjectTree::rebuild);
    connect(scene, &QGraphicsScene::selectionChanged, this, &ObjectTree::followScene);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &ObjectTree::selectInScene);
    rebuild();
}

QTreeWidgetItem *ObjectTree::itemFor(const QString &name) const
{
    return m_items.value(name);
}

void ObjectTree::rebuild()
{
    // clear() drops the tree's selection. Without the flag, that change would reach selectInScene
    // and empty the scene's selection.
    m_syncing = true;
    clear();
    m_items.clear();
    const QList<Report::Page *> pages = m_doc->pages();
    if (!pages.isEmpty()) {
        // If the scene's page index is out of range, the first page is shown instead.
        const Report::Page &page = *pages.value(m_scene->pageIndex(), pages.first());
        for (Report::Band *b : DesignerDocument::printOrder(page)) {
            // Only the first line of the band caption goes into the content column.
            auto *bi = new QTreeWidgetItem(this, {b->name, BandItem::caption(*b).section(QLatin1Char('\n'), 0, 0)});
            bi->setData(0, NameRole, b->name);
            bi->setData(0, BandRole, true);
            m_items.insert(b->name, bi);
            for (const auto &c : b->children)
                if (const auto *v = c->as<Report::View>()) {
                    auto *oi = new QTreeWidgetItem(bi, {v->name, describe(*v)});
                    oi->setData(0, NameRole, v->name);
                    oi->setToolTip(1, oi->text(1));
                    m_items.insert(v->name, oi);
                }
            bi->setExpanded(true);
        }
    }
    m_syncing = false;
    // Once the items are new, the tree selects again whatever the scene has selected.
    followScene();
}

void ObjectTree::followScene()
{
    if (m_syncing)
        return;
    m_syncing = true;
    const QStringList names = m_scene->selectedNames();
    // One selection handed over at once: item by item, the view would merge
    // each into the ranges before it.
    QItemSelection rows;
    QTreeWidgetItem *last = nullptr;
    for (const QString &n : names)
        if (QTreeWidgetItem *it = itemFor(n)) {
            const QModelIndex i = indexFromItem(it);
            rows.select(i, i);
            last = it;
        }
    // ClearAndSelect also empties the tree's selection when the scene selects nothing or none of
    // the names has an item.
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (last)
        scrollToItem(last);
    m_syncing = false;
}

void ObjectTree::selectInScene()
{
    if (m_syncing)
        return;
    m_syncing = true;
    QStringList objects;
    QString band;
    for (QTreeWidgetItem *it : selectedItems()) {
        // If several bands are selected, the last one in selectedItems is the one kept.
        if (it->data(0, BandRole).toBool())
            band = it->data(0, NameRole).toString();
        else
            objects << it->data(0, NameRole).toString();
    }
    m_scene->selectNames(objects);
    // A band becomes the scene's current band only when no object is chosen along with it.
    if (objects.isEmpty() && !band.isEmpty())
        m_scene->setCurrentBand(band);
    m_syncing = false;
}

} // namespace Designer
