#include "ProductPicker.h"

#include "GlobalHelper.h"
#include "Money.h"

#include <QFrame>
#include <QHeaderView>

namespace {
enum PickCol { PickNo, PickCode, PickName, PickUnit, PickPrice, PickRemark, PickCount };
}

ProductPicker::ProductPicker(QWidget *parent) : ListGrid(parent)
{
    setObjectName(QStringLiteral("sgSelectProduct"));
    setAccessibleName(QStringLiteral("选择产品"));
    setToolTip(QStringLiteral("按ESC: 关闭"));
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    hide();

    setColumns(PickCount);
    setHeadings({QStringLiteral("序号"), QStringLiteral("助记码"), QStringLiteral("名称及规格"), QStringLiteral("单位"),
                 QStringLiteral("单价"), QStringLiteral("明细备注")});
    setColumnWidths({50, 100, 300, 70, 100, 100});
    setDefaultRowHeight(30);
    setRowSelect(true);
    verticalHeader()->hide();
    const Qt::Alignment aligns[PickCount] = {Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter,
                                             Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter,
                                             Qt::AlignRight | Qt::AlignVCenter, Qt::AlignCenter};
    for (int c = 0; c < PickCount; ++c)
        setColumnAlignment(c, aligns[c]);
    resize(843, 330);
    CustomerPrices::PickerColumn::setup(this);
    // Prices read, not typed: grouped as everywhere they are only shown.
    gridModel()->setColumnGrouped(PickPrice, true);
    gridModel()->setColumnGrouped(CustomerPrices::PickerColumn::Column, true);

    // Products listed as the picker is scrolled get their last price too.
    connect(gridModel(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first) { m_lastPrices.annotate(this, customer(), first + 1); });
}

void ProductPicker::hideEvent(QHideEvent *event)
{
    ListGrid::hideEvent(event);
    // Kept only while the list is open: another PC may have stored a note
    // since, and the line takes its price fresh, so the column must too.
    m_lastPrices = CustomerPrices::PickerColumn();
}

void ProductPicker::search(const QString &text)
{
    GlobalHelper::SearchProducts(this, text);
    m_lastPrices.annotate(this, customer());
    if (hasMatches())
        setCurrentCell(1, PickName);
}

void ProductPicker::placeAt(const ListGrid *lines, int row, int col)
{
    // Nothing found: no empty list in the way; the typed text stays free text.
    if (!hasMatches()) {
        hide();
        return;
    }
    if (row < 1)
        return;
    QWidget *host = parentWidget();
    // Just below the cell being typed into, or above it when the page has no
    // room below, so the typed text stays in sight.
    const QModelIndex at = lines->gridModel()->index(row - 1, col);
    const_cast<ListGrid *>(lines)->scrollTo(at);
    const QRect cell = lines->visualRect(at);
    const int top = lines->viewport()->mapTo(host, cell.topLeft()).y();
    const int bottom = lines->viewport()->mapTo(host, cell.bottomLeft()).y() + 1;
    const int rowHeight = qMax(1, defaultRowHeight());
    const int frame = 2 * frameWidth() + horizontalHeader()->height();
    const int roomBelow = host->height() - bottom;
    const int roomAbove = top;
    const bool below = roomBelow >= frame + 10 * rowHeight || roomBelow >= roomAbove;
    const int fits = ((below ? roomBelow : roomAbove) - frame) / rowHeight;
    setVisibleRows(qBound(1, fits, 10));
    resize(qMin(843, lines->width()), height());
    move(lines->geometry().left(), below ? bottom : top - height());
    raise();
    show();
}

void ProductPicker::step(int rows)
{
    const int last = this->rows() - 1;
    if (last >= 1)
        setCurrentCell(qBound(1, currentRow() + rows, last), PickName);
}

std::optional<PickedProduct> ProductPicker::current() const
{
    const int pick = currentRow();
    if (!hasMatches() || pick < 1)
        return std::nullopt;
    PickedProduct p;
    p.name = cell(pick, PickName).trimmed();
    p.unit = cell(pick, PickUnit).trimmed();
    if (p.name.isEmpty() || p.name == QStringLiteral("名称及规格"))
        return std::nullopt;
    p.listPrice = Money::parse(cell(pick, PickPrice)).value_or(Money()).toText();
    p.remark = cell(pick, PickRemark);
    return p;
}
