/*
 * Builds designer actions that take several undo commands, such as adding, moving and editing
 * bands, moving, copying, pasting and restacking objects, plus pure geometry helpers. Each action
 * is wrapped in DesignerDocument::beginMacro/endMacro, so it is one undo step and sends one
 * changed(). The actions reach nodes again by name between commands, because each pushed command
 * replaces nodes in the tree. Objects are copied as views wrapped in an unknown node tagged
 * ClipTag, and paste only accepts fragments carrying that tag.
 */
#include "DesignerEdits.h"

#include "ADOHelper.h"

#include "DesignerCommands.h"
#include "DesignerDocument.h"
#include "report/Fr3Io.h"

#include <QHash>
#include <QUndoStack>

#include <algorithm>
#include <numeric>

namespace Designer::Edits
{

namespace
{

const QString ClipTag = QStringLiteral("KaidanObjects");

void push(DesignerDocument &doc, bool insert, const QString &parent, int index, const QString &name,
          const QByteArray &xml)
{
    // Pushing runs the insert or remove at once, so later steps in the same macro see its result.
    doc.undoStack()->push(new InsertRemoveCommand(&doc, insert, parent, index, name, xml, QString()));
}

Report::Band *bandNode(const DesignerDocument &doc, const QString &name)
{
    Report::Node *n = doc.node(name);
    return n ? n->as<Report::Band>() : nullptr;
}

} // namespace

std::unique_ptr<Report::Band> newBand(Report::BandKind kind, double widthPx)
{
    using Report::BandKind;
    auto b = std::make_unique<Report::Band>(kind);
    b->width = widthPx;
    // Heights are set in millimetres: 25 for a title, 6 for data, child and header rows, and 12
    // for any other kind. Master data bands read frxDsDetail by default.
    switch (kind) {
    case BandKind::ReportTitle:
        b->height = Report::mmToPx(25);
        break;
    case BandKind::MasterData:
        b->dataSetName = QStringLiteral("frxDsDetail");
        b->height = Report::mmToPx(6);
        break;
    case BandKind::Child:
    case BandKind::Header:
        b->height = Report::mmToPx(6);
        break;
    default:
        b->height = Report::mmToPx(12);
        break;
    }
    return b;
}

QString addBand(DesignerDocument &doc, const QString &pageName, Report::BandKind kind, const QString &parentBand)
{
    Report::Node *pn = doc.node(pageName);
    Report::Page *page = pn ? pn->as<Report::Page>() : nullptr;
    if (!page)
        return QString();
    auto band = newBand(kind, Report::mmToPx(page->paperWidth - page->leftMargin - page->rightMargin));
    band->name = doc.uniqueName(DesignerDocument::namePrefix(*band));
    const QString name = band->name;
    // The child row hangs under the band picked, else under the master data band.
    Report::Band *owner = nullptr;
    // A Child band goes under the chosen band only if that band is a master data or child band
    // without a child yet. Otherwise it goes under the page's first master data band. If that band
    // already has a child, the new band is added without a link.
    if (kind == Report::BandKind::Child) {
        owner = page->bandByName(parentBand);
        if (!owner || !owner->childName.isEmpty() ||
            (owner->kind != Report::BandKind::MasterData && owner->kind != Report::BandKind::Child))
            owner = page->band(Report::BandKind::MasterData);
        if (owner && !owner->childName.isEmpty())
            owner = nullptr;
    }
    doc.beginMacro(QStringLiteral("添加带区 %1").arg(name));
    // The band is appended after the page's existing children.
    push(doc, true, page->name, int(page->children.size()), name, Report::Fr3::writeNode(*band));
    if (owner) {
        const QString ownerName = owner->name;
        doc.change(ownerName, QString(), [&](Report::Node &n) { n.as<Report::Band>()->childName = name; });
    }
    doc.endMacro();
    return name;
}

bool removeBand(DesignerDocument &doc, const QString &name)
{
    int index = -1;
    Report::Node *parent = doc.parentOf(name, &index);
    if (!parent || !bandNode(doc, name))
        return false;
    auto *page = parent->as<Report::Page>();
    doc.beginMacro(QStringLiteral("删除带区 %1").arg(name));
    // Links from other bands to this one are cleared first, so the chain no longer names a band
    // that is gone.
    if (page)
        for (Report::Band *b : page->bands())
            if (b->childName == name && b->name != name)
                doc.change(b->name, QString(), [](Report::Node &n) { n.as<Report::Band>()->childName.clear(); });
    // The parent and index are looked up again by name, since the edits above replaced nodes in
    // the tree.
    const QString parentName = doc.parentOf(name, &index)->name;
    push(doc, false, parentName, index, name, doc.snapshot(name));
    doc.endMacro();
    return true;
}

bool moveBand(DesignerDocument &doc, const QString &name, int step)
{
    int index = -1;
    Report::Node *parent = doc.parentOf(name, &index);
    Report::Band *band = bandNode(doc, name);
    if (!parent || !band || step == 0)
        return false;
    // The neighbour of the same kind in the direction of the step.
    int target = -1;
    // Bands of other kinds and non-band children are skipped. Example: a band at 1 with a
    // same-kind band at 2 moves down by being removed at 1 and inserted at 2, which lands it after
    // its neighbour. Moving up from 2 inserts at 1, which lands it before the neighbour.
    for (int i = index + (step < 0 ? -1 : 1); i >= 0 && i < int(parent->children.size()); i += step < 0 ? -1 : 1) {
        const auto *b = parent->children[i]->as<Report::Band>();
        if (b && b->kind == band->kind) {
            target = i;
            break;
        }
    }
    if (target < 0)
        return false;
    const QString parentName = parent->name;
    const QByteArray xml = doc.snapshot(name);
    doc.beginMacro(step < 0 ? QStringLiteral("上移带区") : QStringLiteral("下移带区"));
    push(doc, false, parentName, index, name, xml);
    push(doc, true, parentName, target, name, xml);
    doc.endMacro();
    return true;
}

bool editBand(DesignerDocument &doc, const QString &name, const Report::Band &edited)
{
    Report::Page *page = doc.pageOf(name);
    if (!page || doc.snapshot(name) == Report::Fr3::writeNode(edited))
        return false;
    const QString newName = edited.name;
    QStringList pointing;
    // Bands pointing at the old name are collected before the replace, because the replace
    // destroys the nodes that page still lists.
    if (newName != name)
        for (Report::Band *b : page->bands())
            if (b->childName == name && b->name != name)
                pointing << b->name;
    doc.beginMacro(QStringLiteral("带区属性"));
    doc.replace(name, edited, QString());
    for (const QString &p : pointing)
        doc.change(p, QString(), [&](Report::Node &n) { n.as<Report::Band>()->childName = newName; });
    doc.endMacro();
    return true;
}

void placeObjects(DesignerDocument &doc, const QHash<QString, Placement> &placements, const QString &what)
{
    doc.beginMacro(what);
    QStringList names = placements.keys();
    // Names are visited in sorted order, so the same placements always produce the same commands.
    names.sort(); // the same order every time, so undo and the saved file are reproducible
    for (const QString &name : names) {
        const Placement &p = placements[name];
        int index = -1;
        Report::Node *from = doc.parentOf(name, &index);
        Report::Band *to = bandNode(doc, p.band);
        Report::Node *node = doc.node(name);
        if (!from || !node || !node->as<Report::View>())
            continue;
        // A placement with no valid target band, or one inside the same band, is only a geometry
        // change.
        if (!to || to == from) {
            doc.setGeometry(name, p.geometry, what);
            continue;
        }
        std::unique_ptr<Report::Node> moved = node->clone();
        moved->as<Report::View>()->geometry = p.geometry;
        const QString fromName = from->name;
        push(doc, false, fromName, index, name, doc.snapshot(name));
        // A move to another band is a remove plus an insert at the end of the target, carrying the
        // new geometry.
        push(doc, true, p.band, int(to->children.size()), name, Report::Fr3::writeNode(*moved));
    }
    doc.endMacro();
}

QByteArray copyObjects(const DesignerDocument &doc, const QStringList &names)
{
    Report::UnknownNode clip(ClipTag);
    for (const QString &n : names)
        if (Report::Node *node = doc.node(n); node && node->as<Report::View>())
            clip.children.push_back(node->clone());
    // Returns an empty array when no named node is a view, so there is nothing to paste.
    return clip.children.empty() ? QByteArray() : Report::Fr3::writeNode(clip);
}

QStringList pasteObjects(DesignerDocument &doc, const QString &band, const QByteArray &fragment,
                         const QPointF &offset, const QString &what)
{
    QStringList out;
    if (!bandNode(doc, band) || fragment.isEmpty())
        return out;
    std::unique_ptr<Report::Node> clip = Report::Fr3::readNode(fragment);
    // Any fragment without the ClipTag wrapper is ignored, including valid XML copied from
    // elsewhere.
    if (!clip || clip->elementName() != ClipTag)
        return out;
    const int adding = int(std::count_if(clip->children.cbegin(), clip->children.cend(),
                                         [](const auto &c) { return c->template as<Report::View>() != nullptr; }));
    // The limit is checked for the whole paste before anything is added, so a paste is added
    // entirely or not at all.
    if (doc.objectCount() + adding > DesignerDocument::MaxObjects) {
        ADOHelper::ShowWarningBox(QStringLiteral("一个模板最多 %1 个对象，已有 %2 个，放不下要粘贴的 %3 个。")
                                      .arg(DesignerDocument::MaxObjects)
                                      .arg(doc.objectCount())
                                      .arg(adding));
        return out;
    }
    doc.beginMacro(what);
    for (auto &c : clip->children) {
        auto *v = c->as<Report::View>();
        if (!v)
            continue;
        std::unique_ptr<Report::View> view(static_cast<Report::View *>(v->clone().release()));
        view->geometry.translate(offset);
        view->locked = false; // a copy lands elsewhere and is placed by hand
        // addObject renames any object whose name is already taken, so pasting into the same
        // template yields fresh names.
        const QString name = doc.addObject(band, std::move(view));
        if (!name.isEmpty())
            out << name;
    }
    doc.endMacro();
    return out;
}

bool reorder(DesignerDocument &doc, const QStringList &names, bool front)
{
    // Per band, the chosen objects in their present order.
    QHash<QString, QList<QPair<int, QString>>> byBand;
    for (const QString &n : names) {
        int index = -1;
        Report::Node *parent = doc.parentOf(n, &index);
        if (parent && parent->as<Report::Band>() && doc.node(n)->as<Report::View>())
            byBand[parent->name] << qMakePair(index, n);
    }
    bool moved = false;
    doc.beginMacro(front ? QStringLiteral("置前") : QStringLiteral("置后"));
    for (auto it = byBand.begin(); it != byBand.end(); ++it) {
        QList<QPair<int, QString>> &list = *it;
        // The objects are sorted by their present index, so the ones moved keep their order among
        // themselves.
        std::sort(list.begin(), list.end());
        for (int k = 0; k < list.size(); ++k) {
            const QString &name = list[k].second;
            int index = -1;
            // The index is read again, since earlier moves in this band shifted positions.
            Report::Node *band = doc.parentOf(name, &index);
            const int last = int(band->children.size()) - 1;
            // For front, each object is moved to the end in turn. Example: objects at 1 and 3
            // among 6 go 1→5, then the other, now at 2, goes to 5. For back, the k-th object goes
            // to position k, so at 3 and 5 become 0 and 1.
            const int target = front ? last : k;
            if (index == target)
                continue;
            const QByteArray xml = doc.snapshot(name);
            push(doc, false, it.key(), index, name, xml);
            push(doc, true, it.key(), target, name, xml);
            moved = true;
        }
    }
    doc.endMacro();
    return moved;
}

QPointF freeSpot(const Report::Band &band, const QSizeF &size, double step)
{
    // The step is at least 1, so a zero or negative step cannot make the scan below loop forever.
    step = qMax(step, 1.0);
    QList<QRectF> taken;
    for (const auto &c : band.children)
        if (const auto *v = c->as<Report::View>())
            taken << v->geometry.normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
    // The scan runs row by row from (step, step) and returns the first free spot. The 0.01
    // tolerance lets an object that fits exactly still fit. If the band has no free spot, (step,
    // step) is returned.
    for (double y = step; y + size.height() <= band.height + 0.01; y += step)
        for (double x = step; x + size.width() <= band.width + 0.01; x += step) {
            const QRectF r(QPointF(x, y), size);
            if (std::none_of(taken.cbegin(), taken.cend(), [&](const QRectF &t) { return t.intersects(r); }))
                return r.topLeft();
        }
    return QPointF(step, step);
}

QList<QRectF> arrange(const QList<QRectF> &rects, Arrange op, int anchor)
{
    QList<QRectF> out = rects;
    if (rects.size() < 2)
        return out;
    // An anchor index out of range falls back to the first rectangle.
    const QRectF a = rects.value(anchor, rects.first());
    auto spread = [&](bool horizontal) {
        // Spreading needs three or more rectangles, because with two there is no inner gap to even
        // out.
        if (rects.size() < 3)
            return;
        QList<int> order(rects.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int x, int y) {
            return horizontal ? rects[x].left() < rects[y].left() : rects[x].top() < rects[y].top();
        });
        const QRectF &first = rects[order.first()], &last = rects[order.last()];
        double sizes = 0;
        for (int i : order)
            sizes += horizontal ? rects[i].width() : rects[i].height();
        const double span = horizontal ? last.right() - first.left() : last.bottom() - first.top();
        // The outermost rectangles stay put and the rest share the free span equally. Example:
        // lefts 0, 30 and 100 with widths 10, 10 and 20 give a span of 120, sizes of 40 and a gap
        // of 40, so the lefts become 0, 50 and 100.
        const double gap = (span - sizes) / (rects.size() - 1);
        double at = horizontal ? first.left() : first.top();
        for (int i : order) {
            if (horizontal)
                out[i].moveLeft(at);
            else
                out[i].moveTop(at);
            at += (horizontal ? rects[i].width() : rects[i].height()) + gap;
        }
    };
    for (QRectF &r : out) {
        switch (op) {
        case Arrange::Left:
            r.moveLeft(a.left());
            break;
        case Arrange::Right:
            r.moveRight(a.right());
            break;
        case Arrange::Top:
            r.moveTop(a.top());
            break;
        case Arrange::Bottom:
            r.moveBottom(a.bottom());
            break;
        case Arrange::HCenter:
            // Centring on one axis keeps each rectangle's own centre on the other axis.
            r.moveCenter(QPointF(a.center().x(), r.center().y()));
            break;
        case Arrange::VCenter:
            r.moveCenter(QPointF(r.center().x(), a.center().y()));
            break;
        case Arrange::SameWidth:
            // Only the width changes here, and the left edge stays where it was.
            r.setWidth(a.width());
            break;
        case Arrange::SameHeight:
            r.setHeight(a.height());
            break;
        case Arrange::SpaceH:
        case Arrange::SpaceV:
            break;
        }
    }
    if (op == Arrange::SpaceH || op == Arrange::SpaceV)
        spread(op == Arrange::SpaceH);
    return out;
}

} // namespace Designer::Edits
