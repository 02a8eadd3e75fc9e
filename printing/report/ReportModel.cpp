/*
 * Reads and writes the attributes of template nodes and clones node trees. Each readFields calls
 * its base first, then removes the keys it knows from the AttributeList, so afterwards the list
 * holds only unrecognised keys; text that fails to parse leaves the field unchanged. writeFields
 * appends attributes in a fixed order and leaves some empty or default values out. Page and
 * Document find their bands and pages among their children by dynamic type, and clone copies a
 * node and then rebuilds its subtree through copyBaseTo.
 */
#include "ReportModel.h"

#include <QLocale>

#include <optional>

namespace Report
{

namespace
{

// Removes and returns the first entry whose key matches case-insensitively. A repeated key leaves
// its later entries in the list.
std::optional<QString> take(AttributeList &attrs, const QString &key)
{
    for (int i = 0; i < attrs.size(); ++i) {
        if (attrs[i].first.compare(key, Qt::CaseInsensitive) == 0) {
            QString v = attrs[i].second;
            attrs.removeAt(i);
            return v;
        }
    }
    return std::nullopt;
}

void takeNumber(AttributeList &attrs, const QString &key, double &out)
{
    if (auto v = take(attrs, key)) {
        bool ok = false;
        // " 12.5 " sets 12.5, while "abc", "inf" and "nan" leave out unchanged.
        const double d = v->trimmed().toDouble(&ok);
        if (ok && qIsFinite(d))
            out = d;
    }
}

void takeInt(AttributeList &attrs, const QString &key, int &out)
{
    if (auto v = take(attrs, key)) {
        bool ok = false;
        const int i = v->trimmed().toInt(&ok);
        if (ok)
            out = i;
    }
}

void takeBool(AttributeList &attrs, const QString &key, bool &out)
{
    if (auto v = take(attrs, key)) {
        const QString t = v->trimmed();
        // Accepts True and False in any case, as well as 1 and 0; anything else keeps the previous
        // value.
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            out = true;
        else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            out = false;
    }
}

void takeText(AttributeList &attrs, const QString &key, QString &out)
{
    if (auto v = take(attrs, key))
        out = *v;
}

QString num(double d)
{
    // Writes the shortest text that reads back as the same double, so 2.0 is written as 2.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}
QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Enumerations travel by name; an unknown name leaves the default.
template <class E, size_t N>
void takeEnum(AttributeList &attrs, const QString &key, E &out, const std::pair<E, const char *> (&names)[N])
{
    if (auto v = take(attrs, key)) {
        // Each candidate name is compared case-insensitively against the trimmed value.
        for (const auto &[e, n] : names)
            if (v->trimmed().compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                out = e;
    }
}

template <class E, size_t N> QString enumName(E value, const std::pair<E, const char *> (&names)[N])
{
    for (const auto &[e, n] : names)
        if (e == value)
            return QLatin1String(n);
    // An empty name for a value that is not in the table.
    return QString();
}

const std::pair<HAlign, const char *> hAlignNames[] = {
    {HAlign::Left, "haLeft"}, {HAlign::Right, "haRight"}, {HAlign::Center, "haCenter"}, {HAlign::Block, "haBlock"}};
const std::pair<VAlign, const char *> vAlignNames[] = {
    {VAlign::Top, "vaTop"}, {VAlign::Bottom, "vaBottom"}, {VAlign::Center, "vaCenter"}};
const std::pair<FormatKind, const char *> formatKindNames[] = {
    {FormatKind::Text, "fkText"}, {FormatKind::Numeric, "fkNumeric"}, {FormatKind::DateTime, "fkDateTime"}};
const std::pair<ShapeKind, const char *> shapeNames[] = {{ShapeKind::Rectangle, "skRectangle"},
                                                         {ShapeKind::RoundRectangle, "skRoundRectangle"},
                                                         {ShapeKind::Ellipse, "skEllipse"}};
const std::pair<CodeKind, const char *> codeKindNames[] = {
    {CodeKind::QR, "ckQR"}, {CodeKind::Code128, "ckCode128"}, {CodeKind::Ean13, "ckEAN13"}};
const std::pair<Orientation, const char *> orientationNames[] = {{Orientation::Portrait, "poPortrait"},
                                                                 {Orientation::Landscape, "poLandscape"}};
// The factory takes its band element names from this table through Band::elementFor.
const std::pair<BandKind, const char *> bandElements[] = {{BandKind::ReportTitle, "TfrxReportTitle"},
                                                          {BandKind::PageHeader, "TfrxPageHeader"},
                                                          {BandKind::Header, "TfrxHeader"},
                                                          {BandKind::MasterData, "TfrxMasterData"},
                                                          {BandKind::Child, "TfrxChild"},
                                                          {BandKind::Footer, "TfrxFooter"},
                                                          {BandKind::ReportSummary, "TfrxReportSummary"},
                                                          {BandKind::PageFooter, "TfrxPageFooter"}};

// Font.Style is a set; the format writes it as a number, older files too.
int parseStyle(const QString &text)
{
    // A number keeps its four low bits (bold 1, italic 2, underline 4, strikeout 8), so 21 gives
    // 5, which is bold and underline.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok)
        return n & 15;
    int s = 0;
    // Otherwise the flag names are searched for anywhere in the text regardless of case, so
    // "[fsBold,fsItalic]" gives 3.
    const QString t = text.toLower();
    if (t.contains(QLatin1String("fsbold")))
        s |= 1;
    if (t.contains(QLatin1String("fsitalic")))
        s |= 2;
    if (t.contains(QLatin1String("fsunderline")))
        s |= 4;
    if (t.contains(QLatin1String("fsstrikeout")))
        s |= 8;
    return s;
}

} // namespace

// ---- Node ----

void Node::readFields(AttributeList &attrs)
{
    takeText(attrs, QStringLiteral("Name"), name);
}

void Node::writeFields(AttributeList &attrs) const
{
    // An empty name is not written at all.
    if (!name.isEmpty())
        attrs.append({QStringLiteral("Name"), name});
}

void Node::copyBaseTo(Node &other) const
{
    other.name = name;
    other.extraAttributes = extraAttributes;
    // The children are cleared and each one is cloned, so the copy owns a separate subtree.
    other.children.clear();
    for (const auto &c : children)
        other.children.push_back(c->clone());
}

Node *Node::findByName(const QString &n)
{
    // The non-const overload runs the const search and casts the result back.
    return const_cast<Node *>(static_cast<const Node *>(this)->findByName(n));
}

const Node *Node::findByName(const QString &n) const
{
    // Searches depth-first, checking a node before its children. An empty name never matches, and
    // an UnknownNode never matches itself, although its children are still searched.
    if (!n.isEmpty() && name == n && !as<UnknownNode>())
        return this;
    for (const auto &c : children)
        if (const Node *f = c->findByName(n))
            return f;
    return nullptr;
}

std::unique_ptr<Node> UnknownNode::clone() const
{
    // The tag and text are copied here; the name, extra attributes and children come from
    // copyBaseTo.
    auto c = std::make_unique<UnknownNode>(tag);
    copyBaseTo(*c);
    c->text = text;
    return c;
}

// ---- View ----

void View::readFields(AttributeList &attrs)
{
    Node::readFields(attrs);
    // Missing coordinates default to 0, so a view without Width and Height gets an empty geometry.
    double l = 0, t = 0, w = 0, h = 0;
    takeNumber(attrs, QStringLiteral("Left"), l);
    takeNumber(attrs, QStringLiteral("Top"), t);
    takeNumber(attrs, QStringLiteral("Width"), w);
    takeNumber(attrs, QStringLiteral("Height"), h);
    geometry = QRectF(l, t, w, h);
    takeBool(attrs, QStringLiteral("Visible"), visible);
    takeBool(attrs, QStringLiteral("Locked"), locked);
}

void View::writeFields(AttributeList &attrs) const
{
    Node::writeFields(attrs);
    attrs.append({QStringLiteral("Left"), num(geometry.left())});
    attrs.append({QStringLiteral("Top"), num(geometry.top())});
    attrs.append({QStringLiteral("Width"), num(geometry.width())});
    attrs.append({QStringLiteral("Height"), num(geometry.height())});
    // Visible is written only when false, and Locked only when true.
    if (!visible)
        attrs.append({QStringLiteral("Visible"), boolText(false)});
    if (locked)
        attrs.append({QStringLiteral("Locked"), boolText(true)});
}

// ---- MemoView ----

std::unique_ptr<Node> MemoView::clone() const
{
    auto c = std::make_unique<MemoView>(*this); // children are re-cloned below
    copyBaseTo(*c);
    return c;
}

void MemoView::readFields(AttributeList &attrs)
{
    View::readFields(attrs);
    takeText(attrs, QStringLiteral("Text"), text);
    takeText(attrs, QStringLiteral("Font.Name"), font.family);
    takeInt(attrs, QStringLiteral("Font.Height"), font.height);
    // The style is assigned whenever the key is present, so text that parseStyle cannot read gives
    // 0.
    if (auto s = take(attrs, QStringLiteral("Font.Style")))
        font.style = parseStyle(*s);
    takeText(attrs, QStringLiteral("Font.Color"), font.color);
    takeEnum(attrs, QStringLiteral("HAlign"), hAlign, hAlignNames);
    takeEnum(attrs, QStringLiteral("VAlign"), vAlign, vAlignNames);
    takeBool(attrs, QStringLiteral("WordWrap"), wordWrap);
    takeInt(attrs, QStringLiteral("Frame.Typ"), frameSides);
    // Bits outside FrameAll are dropped.
    frameSides &= FrameAll;
    takeNumber(attrs, QStringLiteral("Frame.Width"), frameWidth);
    takeText(attrs, QStringLiteral("Frame.Color"), frameColor);
    takeText(attrs, QStringLiteral("Color"), fillColor);
    takeEnum(attrs, QStringLiteral("DisplayFormat.Kind"), formatKind, formatKindNames);
    takeText(attrs, QStringLiteral("DisplayFormat.FormatStr"), formatString);
    takeInt(attrs, QStringLiteral("Rotation"), rotation);
    // Normalised to the range 0 to 359, so -90 becomes 270 and 450 becomes 90.
    rotation = ((rotation % 360) + 360) % 360;
}

void MemoView::writeFields(AttributeList &attrs) const
{
    View::writeFields(attrs);
    attrs.append({QStringLiteral("Font.Name"), font.family});
    attrs.append({QStringLiteral("Font.Height"), QString::number(font.height)});
    attrs.append({QStringLiteral("Font.Style"), QString::number(font.style)});
    attrs.append({QStringLiteral("Font.Color"), font.color});
    attrs.append({QStringLiteral("HAlign"), enumName(hAlign, hAlignNames)});
    attrs.append({QStringLiteral("VAlign"), enumName(vAlign, vAlignNames)});
    attrs.append({QStringLiteral("WordWrap"), boolText(wordWrap)});
    attrs.append({QStringLiteral("Frame.Typ"), QString::number(frameSides)});
    attrs.append({QStringLiteral("Frame.Width"), num(frameWidth)});
    if (!frameColor.isEmpty())
        attrs.append({QStringLiteral("Frame.Color"), frameColor});
    if (!fillColor.isEmpty())
        attrs.append({QStringLiteral("Color"), fillColor});
    // The display format is written only when it is not plain text with an empty format string.
    if (formatKind != FormatKind::Text || !formatString.isEmpty()) {
        attrs.append({QStringLiteral("DisplayFormat.Kind"), enumName(formatKind, formatKindNames)});
        attrs.append({QStringLiteral("DisplayFormat.FormatStr"), formatString});
    }
    if (rotation != 0)
        attrs.append({QStringLiteral("Rotation"), QString::number(rotation)});
    attrs.append({QStringLiteral("Text"), text});
}

// ---- PictureView ----

std::unique_ptr<Node> PictureView::clone() const
{
    auto c = std::make_unique<PictureView>(*this);
    copyBaseTo(*c);
    return c;
}

void PictureView::readFields(AttributeList &attrs)
{
    View::readFields(attrs);
    takeBool(attrs, QStringLiteral("KeepAspectRatio"), keepAspectRatio);
    takeBool(attrs, QStringLiteral("Center"), center);
    takeText(attrs, QStringLiteral("FileLink"), fileLink);
}

void PictureView::writeFields(AttributeList &attrs) const
{
    View::writeFields(attrs);
    attrs.append({QStringLiteral("KeepAspectRatio"), boolText(keepAspectRatio)});
    attrs.append({QStringLiteral("Center"), boolText(center)});
    if (!fileLink.isEmpty())
        attrs.append({QStringLiteral("FileLink"), fileLink});
}

// ---- LineView ----

std::unique_ptr<Node> LineView::clone() const
{
    auto c = std::make_unique<LineView>(*this);
    copyBaseTo(*c);
    return c;
}

void LineView::readFields(AttributeList &attrs)
{
    View::readFields(attrs);
    takeNumber(attrs, QStringLiteral("Frame.Width"), frameWidth);
    takeText(attrs, QStringLiteral("Frame.Color"), frameColor);
}

void LineView::writeFields(AttributeList &attrs) const
{
    View::writeFields(attrs);
    attrs.append({QStringLiteral("Frame.Width"), num(frameWidth)});
    if (!frameColor.isEmpty())
        attrs.append({QStringLiteral("Frame.Color"), frameColor});
}

// ---- ShapeView ----

std::unique_ptr<Node> ShapeView::clone() const
{
    auto c = std::make_unique<ShapeView>(*this);
    copyBaseTo(*c);
    return c;
}

void ShapeView::readFields(AttributeList &attrs)
{
    View::readFields(attrs);
    takeEnum(attrs, QStringLiteral("Shape"), shape, shapeNames);
    takeNumber(attrs, QStringLiteral("Frame.Width"), frameWidth);
    takeText(attrs, QStringLiteral("Frame.Color"), frameColor);
    takeText(attrs, QStringLiteral("Color"), fillColor);
}

void ShapeView::writeFields(AttributeList &attrs) const
{
    View::writeFields(attrs);
    attrs.append({QStringLiteral("Shape"), enumName(shape, shapeNames)});
    attrs.append({QStringLiteral("Frame.Width"), num(frameWidth)});
    if (!frameColor.isEmpty())
        attrs.append({QStringLiteral("Frame.Color"), frameColor});
    if (!fillColor.isEmpty())
        attrs.append({QStringLiteral("Color"), fillColor});
}

// ---- CodeView ----

std::unique_ptr<Node> CodeView::clone() const
{
    auto c = std::make_unique<CodeView>(*this);
    copyBaseTo(*c);
    return c;
}

void CodeView::readFields(AttributeList &attrs)
{
    View::readFields(attrs);
    takeEnum(attrs, QStringLiteral("Kind"), kind, codeKindNames);
    takeText(attrs, QStringLiteral("Expression"), expression);
    takeBool(attrs, QStringLiteral("ShowText"), showText);
}

void CodeView::writeFields(AttributeList &attrs) const
{
    View::writeFields(attrs);
    attrs.append({QStringLiteral("Kind"), enumName(kind, codeKindNames)});
    attrs.append({QStringLiteral("ShowText"), boolText(showText)});
    attrs.append({QStringLiteral("Expression"), expression});
}

// ---- Band ----

QString Band::elementFor(BandKind k)
{
    return enumName(k, bandElements);
}
QString Band::elementName() const
{
    return elementFor(kind);
}

std::unique_ptr<Node> Band::clone() const
{
    auto c = std::make_unique<Band>(*this);
    copyBaseTo(*c);
    return c;
}

void Band::readFields(AttributeList &attrs)
{
    Node::readFields(attrs);
    // Left is read into a local only to remove it from the list; writeFields always writes 0.
    double left = 0;
    takeNumber(attrs, QStringLiteral("Left"), left); // always 0 for a band
    takeNumber(attrs, QStringLiteral("Top"), top);
    takeNumber(attrs, QStringLiteral("Width"), width);
    takeNumber(attrs, QStringLiteral("Height"), height);
    takeText(attrs, QStringLiteral("Child"), childName);
    takeText(attrs, QStringLiteral("DataSetName"), dataSetName);
    takeBool(attrs, QStringLiteral("Visible"), visible);
    takeBool(attrs, QStringLiteral("FixedRows"), fixedRows);
    takeInt(attrs, QStringLiteral("PageMaxRow"), pageMaxRow);
    // Anything below 1 becomes 15 and anything above 500 becomes 500, which keeps the value usable
    // as a row divisor in the layout.
    if (pageMaxRow < 1)
        pageMaxRow = 15;
    if (pageMaxRow > 500)
        pageMaxRow = 500;
}

void Band::writeFields(AttributeList &attrs) const
{
    Node::writeFields(attrs);
    attrs.append({QStringLiteral("Left"), QStringLiteral("0")});
    attrs.append({QStringLiteral("Top"), num(top)});
    attrs.append({QStringLiteral("Width"), num(width)});
    attrs.append({QStringLiteral("Height"), num(height)});
    if (!childName.isEmpty())
        attrs.append({QStringLiteral("Child"), childName});
    // The data set, fixed rows and row limit are written only for master bands.
    if (kind == BandKind::MasterData) {
        attrs.append({QStringLiteral("DataSetName"), dataSetName});
        attrs.append({QStringLiteral("FixedRows"), boolText(fixedRows)});
        attrs.append({QStringLiteral("PageMaxRow"), QString::number(pageMaxRow)});
    }
    if (!visible)
        attrs.append({QStringLiteral("Visible"), boolText(false)});
}

// ---- Page ----

std::unique_ptr<Node> Page::clone() const
{
    auto c = std::make_unique<Page>(*this);
    copyBaseTo(*c);
    return c;
}

void Page::readFields(AttributeList &attrs)
{
    Node::readFields(attrs);
    takeNumber(attrs, QStringLiteral("PaperWidth"), paperWidth);
    takeNumber(attrs, QStringLiteral("PaperHeight"), paperHeight);
    takeEnum(attrs, QStringLiteral("Orientation"), orientation, orientationNames);
    takeNumber(attrs, QStringLiteral("LeftMargin"), leftMargin);
    takeNumber(attrs, QStringLiteral("RightMargin"), rightMargin);
    takeNumber(attrs, QStringLiteral("TopMargin"), topMargin);
    takeNumber(attrs, QStringLiteral("BottomMargin"), bottomMargin);
}

void Page::writeFields(AttributeList &attrs) const
{
    Node::writeFields(attrs);
    attrs.append({QStringLiteral("PaperWidth"), num(paperWidth)});
    attrs.append({QStringLiteral("PaperHeight"), num(paperHeight)});
    attrs.append({QStringLiteral("Orientation"), enumName(orientation, orientationNames)});
    attrs.append({QStringLiteral("LeftMargin"), num(leftMargin)});
    attrs.append({QStringLiteral("RightMargin"), num(rightMargin)});
    attrs.append({QStringLiteral("TopMargin"), num(topMargin)});
    attrs.append({QStringLiteral("BottomMargin"), num(bottomMargin)});
}

QList<Band *> Page::bands() const
{
    // Bands come in child order and other nodes are skipped; the pointers are non-const even when
    // the page is const.
    QList<Band *> out;
    for (const auto &c : children)
        if (auto *b = dynamic_cast<Band *>(c.get()))
            out << b;
    return out;
}

// Returns the first band of that kind, or nullptr.
Band *Page::band(BandKind k) const
{
    for (Band *b : bands())
        if (b->kind == k)
            return b;
    return nullptr;
}

Band *Page::bandByName(const QString &n) const
{
    // An empty name never matches, so an unset Child link finds nothing even when some band has no
    // name.
    if (n.isEmpty())
        return nullptr;
    for (Band *b : bands())
        if (b->name == n)
            return b;
    return nullptr;
}

// ---- Document ----

std::unique_ptr<Node> Document::clone() const
{
    // Built empty rather than copy-constructed; copyBaseTo then copies the name, extra attributes
    // and children.
    auto c = std::make_unique<Document>();
    copyBaseTo(*c);
    return c;
}

QList<Page *> Document::pages() const
{
    // Pages come in child order, and any other child nodes are skipped.
    QList<Page *> out;
    for (const auto &c : children)
        if (auto *p = dynamic_cast<Page *>(c.get()))
            out << p;
    return out;
}

} // namespace Report
