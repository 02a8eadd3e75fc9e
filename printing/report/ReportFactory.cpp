/*
 * Maps template element names to constructors of node types through a table built on first use and
 * never changed afterwards. create returns a fresh default node of the matching type, and
 * knownElements lists the names in sorted order.
 */
#include "ReportFactory.h"

#include <QHash>

#include <functional>

namespace Report::Factory
{

namespace
{

using Maker = std::function<std::unique_ptr<Node>()>;

const QHash<QString, Maker> &registry()
{
    // The lambda runs once, on the first call; the language guarantees a single initialization of
    // a function-local static.
    static const QHash<QString, Maker> r = [] {
        QHash<QString, Maker> m;
        m.insert(QStringLiteral("TfrxReport"), [] { return std::make_unique<Document>(); });
        m.insert(QStringLiteral("TfrxReportPage"), [] { return std::make_unique<Page>(); });
        // All band kinds share the Band type. The kind is captured by value, so each entry builds
        // a Band of its own kind under the element name given by Band::elementFor.
        for (BandKind k : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::Header, BandKind::MasterData,
                           BandKind::Child, BandKind::Footer, BandKind::ReportSummary, BandKind::PageFooter})
            m.insert(Band::elementFor(k), [k] { return std::make_unique<Band>(k); });
        m.insert(QStringLiteral("TfrxMemoView"), [] { return std::make_unique<MemoView>(); });
        m.insert(QStringLiteral("TfrxPictureView"), [] { return std::make_unique<PictureView>(); });
        m.insert(QStringLiteral("TfrxLineView"), [] { return std::make_unique<LineView>(); });
        m.insert(QStringLiteral("TfrxShapeView"), [] { return std::make_unique<ShapeView>(); });
        m.insert(QStringLiteral("TkdCodeView"), [] { return std::make_unique<CodeView>(); });
        return m;
    }();
    return r;
}

} // namespace

std::unique_ptr<Node> create(const QString &elementName)
{
    const auto it = registry().constFind(elementName);
    // The lookup is case-sensitive, and an unknown name gives nullptr.
    return it == registry().constEnd() ? nullptr : (*it)();
}

QStringList knownElements()
{
    // keys() comes in hash order, so the list is sorted to give a stable listing.
    QStringList l = registry().keys();
    l.sort();
    return l;
}

} // namespace Report::Factory
