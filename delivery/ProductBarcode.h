#pragma once
#include "ProductPicker.h"

#include <optional>

// Products found by the barcode printed on them, as a scanner types it.
namespace ProductBarcode
{

// The product whose barcode is exactly text (trimmed); none when no product
// has it or text cannot be a barcode (empty, or holding a space).
std::optional<PickedProduct> find(const QString &text);

// The quantity one more than text, in the two-decimal form the line grid
// takes ("2" → "3", "1.5" → "2.50"); empty or unreadable counts as none.
QString plusOne(const QString &quantity);

} // namespace ProductBarcode
