/*
 * Turns .fr3 XML into a Node tree and writes it back. Reader::element builds one node per element
 * through Factory::create, recursing into children, and passes the attributes to readFields and
 * extraAttributes. It also enforces the depth, object-count and no-DTD limits. read and readNode
 * drive it for a whole file or a single snapshot, and loadFile adds file checks and the file's
 * name to errors. On the way out, writeNode emits each node's own fields, then its extras, kept
 * text and children, and write and saveFile wrap this into an indented document stored through
 * SafeWrite.
 */
#include "Fr3Io.h"

#include "ReportFactory.h"
#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Report::Fr3
{

namespace
{

// Far beyond any real template; guards against a file that is not one.
constexpr qint64 MaxFileSize = 32 * 1024 * 1024;
constexpr int MaxDepth = 64;

struct Reader {
    QXmlStreamReader xml;
    QString error;
    bool anyRoot = false; // a single node's snapshot rather than a whole file
    // Counts elements below the root across the whole tree, compared against MaxObjects; snapshots
    // are not counted.
    int elements = 0;

    std::unique_ptr<Node> element(int depth)
    {
        // Depth is checked before anything is read, so a deeply nested file fails within MaxDepth
        // levels of recursion.
        if (depth > MaxDepth) {
            error = QStringLiteral("元素嵌套过深");
            return nullptr;
        }
        if (depth > 0 && !anyRoot && ++elements > MaxObjects) {
            error = QStringLiteral("模板中的对象过多（超过 %1 个），不是有效的打印模板").arg(MaxObjects);
            return nullptr;
        }
        const QString tag = xml.name().toString();
        std::unique_ptr<Node> node = Factory::create(tag);
        // A whole file must begin with an element the factory makes into a Document; a snapshot
        // accepts any root.
        if (depth == 0 && !anyRoot && !dynamic_cast<Document *>(node.get())) {
            error = QStringLiteral("根元素应为 TfrxReport，而不是 %1").arg(tag);
            return nullptr;
        }
        if (depth > 0 && dynamic_cast<Document *>(node.get()))
            node = std::make_unique<UnknownNode>(tag); // a nested report is not ours to read
        // Tags the factory does not know become UnknownNode, which keeps its text and children in
        // the tree.
        if (!node)
            node = std::make_unique<UnknownNode>(tag);

        AttributeList attrs;
        for (const QXmlStreamAttribute &a : xml.attributes())
            attrs.append({a.qualifiedName().toString(), a.value().toString()});
        node->readFields(attrs);
        // extraAttributes receives attrs after readFields has seen it, so whatever readFields
        // leaves in the list is written back on save.
        node->extraAttributes = attrs;

        auto *unknown = dynamic_cast<UnknownNode *>(node.get());
        // Events are consumed up to this element's own end tag. A child's StartElement recurses,
        // and a null child aborts the whole read with its error already set.
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                auto child = element(depth + 1);
                if (!child)
                    return nullptr;
                node->children.push_back(std::move(child));
                break;
            }
            case QXmlStreamReader::EndElement:
                return node;
            case QXmlStreamReader::Characters:
                // Only unknown nodes keep character data, and whitespace-only runs are dropped so
                // indentation does not pile up.
                if (unknown && !xml.isWhitespace())
                    unknown->text += xml.text();
                break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                error = QStringLiteral("模板中不允许 DTD 或实体声明");
                return nullptr;
            default:
                break;
            }
        }
        // Running out of input inside an element is an error. A parser error is left for the
        // caller, which reports errorString.
        if (!xml.hasError())
            error = QStringLiteral("文件在元素 %1 结束前中断").arg(tag);
        return nullptr;
    }
};

QString describe(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// A paper side far outside what any printer takes would make every view of
// the page draw without end; such sides are brought into range and said so.
void boundPaper(Document &doc, QStringList &warnings)
{
    for (Page *page : doc.pages()) {
        // Each side is clamped on its own; e.g. a 5000 × 297 mm page becomes 2000 × 297 mm with a
        // warning. Pages already in range are skipped silently.
        const double w = qBound(MinPaperMm, page->paperWidth, MaxPaperMm);
        const double h = qBound(MinPaperMm, page->paperHeight, MaxPaperMm);
        if (w == page->paperWidth && h == page->paperHeight)
            continue;
        warnings << QStringLiteral("页面 %1 的纸张尺寸 %2×%3 毫米超出范围（%4–%5 毫米），已调整为 %6×%7 毫米。")
                        .arg(page->name, QString::number(page->paperWidth, 'g', 6),
                             QString::number(page->paperHeight, 'g', 6), QString::number(MinPaperMm),
                             QString::number(MaxPaperMm), QString::number(w, 'g', 6), QString::number(h, 'g', 6));
        page->paperWidth = w;
        page->paperHeight = h;
        // Margins that would leave no room are dropped to the whole sheet.
        if (page->leftMargin + page->rightMargin >= w || page->topMargin + page->bottomMargin >= h)
            page->leftMargin = page->rightMargin = page->topMargin = page->bottomMargin = 0;
    }
}

} // namespace

std::unique_ptr<Node> readNode(const QByteArray &data, QString *error)
{
    Reader rd;
    // anyRoot lifts the Document-root and object-count checks. The loop stops at the first
    // complete element.
    rd.anyRoot = true;
    rd.xml.addData(data);
    std::unique_ptr<Node> root;
    while (!rd.xml.atEnd() && rd.error.isEmpty() && !root) {
        const auto t = rd.xml.readNext();
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
            rd.error = QStringLiteral("模板中不允许 DTD 或实体声明");
        else if (t == QXmlStreamReader::StartElement)
            root = rd.element(0);
    }
    if (rd.error.isEmpty() && rd.xml.hasError())
        rd.error = rd.xml.errorString();
    if (!root && rd.error.isEmpty())
        rd.error = QStringLiteral("没有元素");
    if (!rd.error.isEmpty()) {
        if (error)
            *error = rd.error;
        return nullptr;
    }
    return root;
}

LoadResult read(const QByteArray &data)
{
    LoadResult r;
    // Whitespace-only data is refused before parsing.
    if (data.trimmed().isEmpty()) {
        r.error = QStringLiteral("文件是空的");
        return r;
    }
    Reader rd;
    rd.xml.addData(data);
    std::unique_ptr<Node> root;
    while (!rd.xml.atEnd() && rd.error.isEmpty()) {
        const auto t = rd.xml.readNext();
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) {
            rd.error = QStringLiteral("模板中不允许 DTD 或实体声明");
        } else if (t == QXmlStreamReader::StartElement) {
            // A second top-level element is refused.
            if (root) {
                rd.error = QStringLiteral("文件含有多个根元素");
                break;
            }
            root = rd.element(0);
            if (!root)
                break;
        }
    }
    if (rd.error.isEmpty() && rd.xml.hasError())
        rd.error = rd.xml.errorString();
    if (!rd.error.isEmpty()) {
        // Errors are prefixed with the parser's current line number.
        r.error = QStringLiteral("第 %1 行：%2").arg(rd.xml.lineNumber()).arg(rd.error);
        return r;
    }
    if (!root) {
        r.error = QStringLiteral("文件中没有模板内容");
        return r;
    }
    // The cast holds because element(0) without anyRoot returns a node only after it passed the
    // Document check.
    std::unique_ptr<Document> doc(static_cast<Document *>(root.release()));
    if (doc->pages().isEmpty()) {
        r.error = QStringLiteral("模板中没有报表页（TfrxReportPage）");
        return r;
    }
    // Paper is clamped only once the document is otherwise valid, and the adjustments go to
    // warnings, not error.
    boundPaper(*doc, r.warnings);
    r.document = std::move(doc);
    return r;
}

LoadResult loadFile(const QString &path)
{
    LoadResult r;
    const QString shown = describe(path);
    QFile f(path);
    if (!f.exists()) {
        r.error = QStringLiteral("打印模板文件不存在：%1").arg(shown);
        return r;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("无法打开打印模板文件 %1：%2").arg(shown, f.errorString());
        return r;
    }
    // Size is checked before readAll, so an oversized file is never read into memory.
    if (f.size() > MaxFileSize) {
        r.error = QStringLiteral("打印模板文件过大，不是有效的模板：%1").arg(shown);
        return r;
    }
    r = read(f.readAll());
    if (!r.ok())
        r.error = QStringLiteral("打印模板文件 %1 无法使用。\n%2").arg(shown, r.error);
    return r;
}

namespace
{

void writeNode(QXmlStreamWriter &w, const Node &n)
{
    w.writeStartElement(n.elementName());
    AttributeList attrs;
    n.writeFields(attrs);
    // Fields from writeFields come first, then the preserved extras.
    attrs += n.extraAttributes;
    for (const auto &[k, v] : attrs)
        w.writeAttribute(k, v);
    if (auto *u = dynamic_cast<const UnknownNode *>(&n); u && !u->text.isEmpty())
        w.writeCharacters(u->text);
    for (const auto &c : n.children)
        writeNode(w, *c);
    w.writeEndElement();
}

} // namespace

QByteArray writeNode(const Node &node)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    writeNode(w, node);
    return out;
}

QByteArray write(const Document &doc)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Only whole documents are indented; node snapshots stay compact.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    writeNode(w, doc);
    w.writeEndDocument();
    return out;
}

bool saveFile(const Document &doc, const QString &path, QString *error)
{
    QString why;
    if (!SafeWrite::writeFile(path, write(doc), SafeWrite::Access::KeepPrivate, &why)) {
        if (error)
            *error = QStringLiteral("无法保存打印模板 %1：%2\n原文件没有改动。").arg(describe(path), why);
        return false;
    }
    return true;
}

} // namespace Report::Fr3
