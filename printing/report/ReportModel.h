#pragma once
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>

#include "CodeSymbol.h"

#include <memory>
#include <vector>

// The template tree: document › pages › bands › objects. Every node keeps
// the attributes and child elements it does not know, in their order, so
// a template written by a newer tool survives being opened and saved here.
namespace Report
{

using AttributeList = QList<QPair<QString, QString>>;

class Node
{
public:
    Node() = default;
    // Copies the node's own fields; clone() adds deep copies of the children.
    Node(const Node &o) : name(o.name), extraAttributes(o.extraAttributes) {}
    Node &operator=(const Node &) = delete;
    virtual ~Node() = default;
    virtual QString elementName() const = 0;
    virtual std::unique_ptr<Node> clone() const = 0;

    // Takes the known fields out of attrs; what stays is kept as extra.
    virtual void readFields(AttributeList &attrs);
    // Appends the known fields, in a fixed order.
    virtual void writeFields(AttributeList &attrs) const;

    template <class T> T *as() { return dynamic_cast<T *>(this); }
    template <class T> const T *as() const { return dynamic_cast<const T *>(this); }

    Node *findByName(const QString &name);
    const Node *findByName(const QString &name) const;

    QString name;
    AttributeList extraAttributes;
    std::vector<std::unique_ptr<Node>> children;

protected:
    void copyBaseTo(Node &other) const;
};

// An element this program does not know: kept whole, written back as read.
class UnknownNode : public Node
{
public:
    explicit UnknownNode(QString tag = QString()) : tag(std::move(tag)) {}
    QString elementName() const override { return tag; }
    std::unique_ptr<Node> clone() const override;
    void readFields(AttributeList &) override {}
    void writeFields(AttributeList &) const override {}

    QString tag;
    QString text; // character data directly inside the element
};

// Objects placed on a band; geometry in the file's units (pixels at 96 dpi),
// relative to the band.
class View : public Node
{
public:
    void readFields(AttributeList &attrs) override;
    void writeFields(AttributeList &attrs) const override;

    QRectF geometry;
    bool visible = true;
    // Kept in place in the designer: no mouse, arrow key or delete moves,
    // resizes or removes it until it is unlocked.
    bool locked = false;
};

enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };
enum class FormatKind { Text, Numeric, DateTime };

// Frame sides as the format stores them: a set of bits.
enum FrameSide { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8, FrameAll = 15 };

struct Font {
    QString family = QStringLiteral("宋体");
    int height = -13; // pixels at 96 dpi, negative as the format writes it
    int style = 0;    // 1 bold, 2 italic, 4 underline
    QString color = QStringLiteral("0");
    double pointSize() const { return (height < 0 ? -height : height) * 72.0 / 96.0; }
    bool operator==(const Font &) const = default;
};

class MemoView : public View
{
public:
    QString elementName() const override { return QStringLiteral("TfrxMemoView"); }
    std::unique_ptr<Node> clone() const override;
    void readFields(AttributeList &attrs) override;
    void writeFields(AttributeList &attrs) const override;

    QString text;
    Font font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    int frameSides = 0;
    double frameWidth = 1; // pixels at 96 dpi
    QString frameColor;    // empty: black
    QString fillColor;     // empty: no fill
    FormatKind formatKind = FormatKind::Text;
    QString formatString;
    int rotation = 0; // 0, 90, 180, 270
};

class PictureView : public View
{
public:
    QString elementName() const override { return QStringLiteral("TfrxPictureView"); }
    std::unique_ptr<Node> clone() const override;
    void readFields(AttributeList &attrs) override;
    void writeFields(AttributeList &attrs) const override;

    bool keepAspectRatio = true;
    bool center = true;
    QString fileLink; // a picture file the template itself names
};

class LineView : public View
{
public:
    QString elementName() const override { return QStringLiteral("TfrxLineView"); }
    std::unique_ptr<Node> clone() const override;
    void readFields(AttributeList &attrs) override;
    void writeFields(AttributeList &attrs) const override;

    double frameWidth = 1;
    QString frameColor; // empty: black
};

enum class ShapeKind { Rectangle, RoundRectangle, Ellipse };

class ShapeView : public View
{
public:
    QString elementName() const override { return QStringLiteral("TfrxShapeView"); }
    std::unique_ptr<Node> clone() const override;
    void readFields(AttributeList &attrs) override;
    void writeFields(AttributeList &attrs) const override;

    ShapeKind shape = ShapeKind::Rectangle;
    double frameWidth = 1;
    QString frameColor; // empty: black
    QString fillColor;
};

// A QR code or barcode whose content is an expression like a text
// object's: a field, or words with fields in them.
class CodeView : public View
{
public:
    QString elementName() const override { return QStringLiteral("TkdCodeView"); }
    std::unique_ptr<Node> clone() const override;
    void readFields(AttributeList &attrs) override;
    void writeFields(AttributeList &attrs) const override;

    CodeKind kind = CodeKind::QR;
    QString expression;
    bool showText = true; // the digits under a barcode
};

enum class BandKind { ReportTitle, PageHeader, Header, MasterData, Child, Footer, ReportSummary, PageFooter };

class Band : public Node
{
public:
    explicit Band(BandKind kind = BandKind::MasterData) : kind(kind) {}
    QString elementName() const override;
    std::unique_ptr<Node> clone() const override;
    void readFields(AttributeList &attrs) override;
    void writeFields(AttributeList &attrs) const override;

    static QString elementFor(BandKind kind);

    BandKind kind;
    double top = 0;
    double height = 0; // pixels at 96 dpi
    double width = 0;
    QString childName;   // the Child band printed after this one
    QString dataSetName; // master data: the dataset repeated per row
    bool visible = true;
    // Master data: every page holds exactly pageMaxRow rows, padded with the
    // child band; the engine applies this, no template code runs.
    bool fixedRows = false;
    int pageMaxRow = 15;
};

enum class Orientation { Portrait, Landscape };

class Page : public Node
{
public:
    QString elementName() const override { return QStringLiteral("TfrxReportPage"); }
    std::unique_ptr<Node> clone() const override;
    void readFields(AttributeList &attrs) override;
    void writeFields(AttributeList &attrs) const override;

    QList<Band *> bands() const;
    Band *band(BandKind kind) const; // the first of that kind
    Band *bandByName(const QString &name) const;

    double paperWidth = 210; // millimetres, as laid out in the declared orientation
    double paperHeight = 297;
    Orientation orientation = Orientation::Portrait;
    double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10;
};

class Document : public Node
{
public:
    QString elementName() const override { return QStringLiteral("TfrxReport"); }
    std::unique_ptr<Node> clone() const override;
    QList<Page *> pages() const;
};

// Units of the format: 96 pixels to the inch.
inline double pxToMm(double px)
{
    return px * 25.4 / 96.0;
}
inline double mmToPx(double mm)
{
    return mm * 96.0 / 25.4;
}

} // namespace Report
