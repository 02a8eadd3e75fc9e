#pragma once
#include "CustomerPrices.h"
#include "ListGrid.h"

#include <functional>
#include <optional>

// A product as the picker lists it.
struct PickedProduct {
    QString name;
    QString unit;
    QString listPrice; // two decimals
    QString remark;
};

// The product picker of the entry page: the products whose code or name
// contains what is typed in a line's name cell, newest first, with the
// customer's last price of each, laid over the line grid next to that cell.
class ProductPicker : public ListGrid
{
    Q_OBJECT
public:
    explicit ProductPicker(QWidget *parent);

    // Whose last prices the list shows, asked at every search and whenever
    // more rows are listed as the list scrolls.
    void setCustomerSource(std::function<QString()> customer) { m_customer = std::move(customer); }

    // Lists the matches of text; the first match becomes current.
    void search(const QString &text);
    // Shows the list just below the line grid's cell (row, col), or above it
    // when the host has no room below; hides it when nothing matched.
    void placeAt(const ListGrid *lines, int row, int col);
    // Moves the current row by step, staying on a match.
    void step(int rows);
    bool hasMatches() const { return rows() > 1; }
    // The current match; none when the list holds only its heading.
    std::optional<PickedProduct> current() const;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QString customer() const { return m_customer ? m_customer() : QString(); }

    std::function<QString()> m_customer;
    CustomerPrices::PickerColumn m_lastPrices;
};
