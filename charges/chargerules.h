#pragma once

#include <QString>

namespace orl {

class Dataset;

// The position number of the count-th charge item: "01" … "09", then the plain number.
QString positionNumber(int count);

// Readies the charge items for save: rows without a category or an item are not kept, the others
// are numbered in the order shown. Throws FieldError.
void prepareChargeItems(Dataset &items);

} // namespace orl
