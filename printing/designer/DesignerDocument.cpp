/*
 * Holds the report tree being designed and routes every edit through a QUndoStack of
 * name-addressed commands. An edit serialises the old and new node with Fr3, pushes a command, and
 * the command calls back into applySnapshot, insertSnapshot or removeNode. Those calls swap whole
 * nodes and then call notify(). While m_hold is above zero, which covers a macro, an undo or a
 * redo, notify only marks a change as pending. release() then emits changed() once and drops the
 * cache of used names that uniqueName keeps for that step.
 */
#include "DesignerDocument.h"

#include "DesignerCommands.h"
#include "SafeWrite.h"
#include "report/Fr3Io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUndoStack>

#include <algorithm>
#include <numeric>

namespace Designer
{

namespace
{

// Band prefixes come from the element name without its first four characters, so a band's fresh
// names follow its element name.
QString prefixFor(const Report::Node &n)
{
    if (n.as<Report::Page>())
        return QStringLiteral("Page");
    if (const auto *b = n.as<Report::Band>())
        return b->elementName().mid(4); // TfrxMasterData → MasterData
    if (n.as<Report::MemoView>())
        return QStringLiteral("Memo");
    if (n.as<Report::PictureView>())
        return QStringLiteral("Picture");
    if (n.as<Report::LineView>())
        return QStringLiteral("Line");
    if (n.as<Report::ShapeView>())
        return QStringLiteral("Shape");
    if (n.as<Report::CodeView>())
        return QStringLiteral("Code");
    return QString();
}

void collectNames(const Report::Node &n, QSet<QString> &names)
{
    // Unknown nodes are skipped, so their names never block a fresh name.
    if (!n.name.isEmpty() && !n.as<Report::UnknownNode>())
        names.insert(n.name);
    for (const auto &c : n.children)
        collectNames(*c, names);
}

} // namespace

DesignerDocument::DesignerDocument(std::unique_ptr<Report::Document> doc, QString path, QObject *parent)
    : QObject(parent), m_doc(std::move(doc)), m_path(std::move(path)), m_undo(new QUndoStack(this))
{
    // A null document is replaced by the blank A4 template, so m_doc is never null after
    // construction.
    if (!m_doc)
        m_doc = emptyTemplate();
    makeNamesUnique();
}

DesignerDocument::~DesignerDocument() = default;

std::unique_ptr<Report::Document> DesignerDocument::emptyTemplate(const QSizeF &paperMm)
{
    auto doc = std::make_unique<Report::Document>();
    auto page = std::make_unique<Report::Page>();
    page->name = QStringLiteral("Page1");
    page->paperWidth = paperMm.width();
    page->paperHeight = paperMm.height();
    page->orientation = paperMm.width() > paperMm.height() ? Report::Orientation::Landscape
                                                            : Report::Orientation::Portrait;
    // The band width is the printable width in pixels, with at least 1 mm, so margins larger than
    // the paper still give a positive width.
    const double width = Report::mmToPx(qMax(1.0, page->paperWidth - page->leftMargin - page->rightMargin));
    const std::pair<Report::BandKind, double> bands[] = {
        {Report::BandKind::ReportTitle, 90}, {Report::BandKind::MasterData, 22}, {Report::BandKind::Footer, 60}};
    double top = 0;
    for (const auto &[kind, height] : bands) {
        auto b = std::make_unique<Report::Band>(kind);
        b->name = Report::Band::elementFor(kind).mid(4) + QStringLiteral("1");
        b->top = top;
        b->width = width;
        b->height = height;
        if (kind == Report::BandKind::MasterData)
            b->dataSetName = QStringLiteral("frxDsDetail");
        // The bands are stacked 20 px apart: title at 0 (height 90), master data at 110 (height
        // 22), footer at 152 (height 60).
        top += height + 20;
        page->children.push_back(std::move(b));
    }
    doc->children.push_back(std::move(page));
    return doc;
}

bool DesignerDocument::isModified() const
{
    // The undo stack's clean index is set by save(), so undoing back to the saved state also
    // counts as unmodified.
    return !m_undo->isClean();
}

// Objects are found by name, so each name must be unique: a template with
// unnamed or twice-named objects gets fresh names for the later ones.
void DesignerDocument::makeNamesUnique()
{
    QSet<QString> seen;
    std::function<void(Report::Node &)> walk = [&](Report::Node &n) {
        if (!n.as<Report::UnknownNode>() && !n.as<Report::Document>()) {
            if (n.name.isEmpty() || seen.contains(n.name)) {
                const QString prefix = prefixFor(n);
                for (int i = 1;; ++i) {
                    const QString candidate = prefix + QString::number(i);
                    // A candidate must also be absent from the whole tree, not just from the names
                    // seen so far, or a later node already called "Memo2" would clash. Example:
                    // two nodes named Memo1 with a later Memo2 give Memo1, Memo3, Memo2.
                    if (!seen.contains(candidate) && !m_doc->findByName(candidate)) {
                        n.name = candidate;
                        break;
                    }
                }
            }
            seen.insert(n.name);
        }
        for (auto &c : n.children)
            walk(*c);
    };
    walk(*m_doc);
}

Report::Node *DesignerDocument::node(const QString &name) const
{
    // An empty name never matches, so unnamed nodes cannot be addressed.
    return name.isEmpty() ? nullptr : m_doc->findByName(name);
}

Report::Node *DesignerDocument::parentOf(const QString &name, int *index) const
{
    std::function<Report::Node *(Report::Node &)> walk = [&](Report::Node &n) -> Report::Node * {
        for (int i = 0; i < int(n.children.size()); ++i) {
            Report::Node &c = *n.children[i];
            // Unknown nodes are passed over as matches but are still searched, so named nodes
            // inside them are found.
            if (c.name == name && !c.as<Report::UnknownNode>()) {
                if (index)
                    *index = i;
                return &n;
            }
            if (Report::Node *f = walk(c))
                return f;
        }
        return nullptr;
    };
    return name.isEmpty() ? nullptr : walk(*m_doc);
}

Report::Page *DesignerDocument::pageOf(const QString &name) const
{
    // A page matches by its own name or by containing the node, so the result is the page that
    // owns any named node.
    for (Report::Page *p : m_doc->pages())
        if (p->name == name || p->findByName(name))
            return p;
    return nullptr;
}

Report::Band *DesignerDocument::bandOf(const QString &objectName) const
{
    Report::Node *p = parentOf(objectName, nullptr);
    return p ? p->as<Report::Band>() : nullptr;
}

QList<Report::Band *> DesignerDocument::printOrder(const Report::Page &page)
{
    using Report::BandKind;
    QList<Report::Band *> out;
    const QList<Report::Band *> all = page.bands();
    auto addWithChildren = [&](Report::Band *b) {
        // A band is always added, and then its childName chain is followed only through Child
        // bands. The chain stops at a band already placed, which guards against cycles, and after
        // 16 steps.
        for (int depth = 0; b && !out.contains(b) && depth < 16; ++depth) {
            out << b;
            b = page.bandByName(b->childName);
            if (b && b->kind != BandKind::Child)
                break;
        }
    };
    for (BandKind k : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::Header, BandKind::MasterData,
                       BandKind::Footer, BandKind::ReportSummary})
        for (Report::Band *b : all)
            if (b->kind == k)
                addWithChildren(b);
    // Bands that fit no kind above and no chain keep their page order, and page footers are
    // appended last.
    for (Report::Band *b : all) // children nobody names, then the page footer at the foot
        if (b->kind != BandKind::PageFooter && !out.contains(b))
            out << b;
    for (Report::Band *b : all)
        if (b->kind == BandKind::PageFooter && !out.contains(b))
            out << b;
    return out;
}

QString DesignerDocument::namePrefix(const Report::Node &node)
{
    return prefixFor(node);
}

QString DesignerDocument::uniqueName(const QString &prefix) const
{
    // Within one step the names taken so far are kept, and the search goes
    // on where it stopped: pasting thousands of objects looks each name up
    // once instead of walking the whole template per object.
    QSet<QString> local;
    QSet<QString> *names = &local;
    int from = 1;
    // Within a held step the cached set and per-prefix hints are used. Example: with Memo1 and
    // Memo2 taken, this returns Memo3 and records 4, so the next Memo search starts at Memo4.
    // Outside a step the whole tree is collected again on every call and nothing is recorded.
    if (m_hold > 0) {
        if (!m_names) {
            m_names.emplace();
            collectNames(*m_doc, *m_names);
        }
        names = &*m_names;
        from = m_nameHints.value(prefix, 1);
    } else {
        collectNames(*m_doc, local);
    }
    for (int i = from;; ++i) {
        const QString n = prefix + QString::number(i);
        if (!names->contains(n)) {
            if (m_hold > 0) {
                names->insert(n);
                m_nameHints.insert(prefix, i + 1);
            }
            return n;
        }
    }
}

QByteArray DesignerDocument::snapshot(const QString &name) const
{
    const Report::Node *n = node(name);
    return n ? Report::Fr3::writeNode(*n) : QByteArray();
}

bool DesignerDocument::change(const QString &name, const QString &what, const std::function<void(Report::Node &)> &edit)
{
    Report::Node *n = node(name);
    if (!n)
        return false;
    // The edit runs on a clone, so the live node stays untouched until the pushed command applies
    // the new snapshot.
    std::unique_ptr<Report::Node> copy = n->clone();
    edit(*copy);
    return replace(name, *copy, what);
}

void DesignerDocument::setGeometry(const QString &name, const QRectF &geometry, const QString &what)
{
    change(name, what, [&](Report::Node &n) {
        if (auto *v = n.as<Report::View>())
            v->geometry = geometry;
    });
}

bool DesignerDocument::replace(const QString &name, const Report::Node &edited, const QString &what)
{
    const QByteArray before = snapshot(name);
    const QByteArray after = Report::Fr3::writeNode(edited);
    // An empty before means the name was not found, and equal XML means nothing changed. In both
    // cases no undo step is recorded.
    if (before.isEmpty() || before == after)
        return false;
    // QUndoStack::push runs redo at once, so the tree changes here. The new name is kept so that
    // undo can find a renamed node.
    m_undo->push(new SnapshotCommand(this, name, before, edited.name, after, what));
    return true;
}

QString DesignerDocument::addObject(const QString &bandName, std::unique_ptr<Report::View> view)
{
    Report::Node *band = node(bandName);
    if (!band || !band->as<Report::Band>() || !view)
        return QString();
    // A missing or clashing name is replaced, so the name returned can differ from the one the
    // view carried.
    if (view->name.isEmpty() || node(view->name))
        view->name = uniqueName(prefixFor(*view));
    const QString name = view->name;
    // The new object is appended as the last child of the band.
    m_undo->push(new InsertRemoveCommand(this, true, bandName, int(band->children.size()), name,
                                         Report::Fr3::writeNode(*view), QStringLiteral("添加 %1").arg(name)));
    return name;
}

void DesignerDocument::removeObjects(const QStringList &names)
{
    QList<QPair<QString, int>> found; // band and position, to put each back where it was
    QStringList valid;
    for (const QString &n : names) {
        int index = -1;
        Report::Node *parent = parentOf(n, &index);
        // Only views held directly by a band can be removed here. Bands and pages are left alone.
        if (parent && parent->as<Report::Band>() && node(n)->as<Report::View>()) {
            valid << n;
            found << qMakePair(parent->name, index);
        }
    }
    if (valid.isEmpty())
        return;
    beginMacro(valid.size() == 1 ? QStringLiteral("删除 %1").arg(valid.first())
                                         : QStringLiteral("删除 %1 个对象").arg(valid.size()));
    // From the last position down, so the earlier positions stay right on undo.
    QList<int> order(valid.size());
    std::iota(order.begin(), order.end(), 0);
    // Example: objects at 2 and 5 are removed as 5 and then 2. Undoing the macro runs in reverse,
    // inserting at 2 and then at 5, so each lands where it was.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return found[a].second > found[b].second; });
    for (int i : order)
        m_undo->push(new InsertRemoveCommand(this, false, found[i].first, found[i].second, valid[i], snapshot(valid[i]),
                                             QString()));
    endMacro();
}

bool DesignerDocument::applySnapshot(const QString &name, const QByteArray &xml)
{
    int index = -1;
    Report::Node *parent = parentOf(name, &index);
    std::unique_ptr<Report::Node> fresh = Report::Fr3::readNode(xml);
    if (!parent || !fresh)
        return false;
    // The old node is destroyed here, which is why pointers into the tree must not be kept past
    // changed().
    parent->children[index] = std::move(fresh);
    notify();
    return true;
}

bool DesignerDocument::insertSnapshot(const QString &parentName, int index, const QByteArray &xml)
{
    Report::Node *parent = node(parentName);
    std::unique_ptr<Report::Node> fresh = Report::Fr3::readNode(xml);
    if (!parent || !fresh)
        return false;
    // The index is clamped to the parent's current size, so a stale position still inserts rather
    // than going out of range.
    index = qBound(0, index, int(parent->children.size()));
    // Names brought back by an insert join the step's cache so they are not handed out again.
    // Removals never leave the cache, so a name freed within a step stays taken until the step
    // ends.
    if (m_names)
        collectNames(*fresh, *m_names);
    parent->children.insert(parent->children.begin() + index, std::move(fresh));
    notify();
    return true;
}

bool DesignerDocument::removeNode(const QString &name)
{
    int index = -1;
    Report::Node *parent = parentOf(name, &index);
    if (!parent)
        return false;
    parent->children.erase(parent->children.begin() + index);
    notify();
    return true;
}

bool DesignerDocument::save(QString *error)
{
    const QByteArray data = Report::Fr3::write(*m_doc);
    const QString shown = QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath());
    QFile current(m_path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("无法读取原模板文件 %1：%2").arg(shown, current.errorString());
            return false;
        }
        const QByteArray old = current.readAll();
        current.close();
        // Saving an unchanged file again must not overwrite the real previous version.
        if (old != data) {
            QString why;
            if (!SafeWrite::writeFile(m_path + QStringLiteral(".bak"), old, SafeWrite::Access::Private, &why)) {
                if (error)
                    *error = QStringLiteral("无法保存模板的备份 %1.bak：%2\n模板文件没有改动。").arg(shown, why);
                return false;
            }
        }
    }
    QString why;
    if (!SafeWrite::writeFile(m_path, data, SafeWrite::Access::KeepPrivate, &why)) {
        if (error)
            *error = QStringLiteral("无法保存打印模板 %1：%2\n原文件没有改动。").arg(shown, why);
        return false;
    }
    // Marks this state clean, so isModified turns false until the next edit or undo.
    m_undo->setClean();
    return true;
}

} // namespace Designer

namespace Designer
{

int DesignerDocument::objectCount() const
{
    int n = 0;
    for (const Report::Page *page : m_doc->pages())
        for (const Report::Band *band : page->bands())
            for (const auto &c : band->children)
                n += c->as<Report::View>() != nullptr;
    return n;
}

void DesignerDocument::notify()
{
    if (m_hold > 0)
        m_pending = true;
    else
        emit changed();
}

void DesignerDocument::beginMacro(const QString &text)
{
    // m_hold counts nested steps, so a macro inside an undo or redo delays the signal until the
    // outermost step ends.
    ++m_hold;
    m_undo->beginMacro(text);
}

void DesignerDocument::endMacro()
{
    m_undo->endMacro();
    release();
}

void DesignerDocument::release()
{
    // The name cache lives only while something holds the document, because edits made after the
    // step would otherwise leave it out of date.
    if (--m_hold == 0) {
        m_names.reset();
        m_nameHints.clear();
    }
    // Only one changed() is sent however many nodes the step touched, and none is sent if nothing
    // was applied.
    if (m_hold == 0 && m_pending) {
        m_pending = false;
        emit changed();
    }
}

void DesignerDocument::undo()
{
    // An undo of a macro replays many commands. Holding the document around it makes the views
    // rebuild once.
    ++m_hold;
    m_undo->undo();
    release();
}

void DesignerDocument::redo()
{
    ++m_hold;
    m_undo->redo();
    release();
}

} // namespace Designer
