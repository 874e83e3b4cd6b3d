/*
 * Cleans the charge items for save by dropping rows that lack a category or an item name, then
 * renumbering the rest "01", "02"… in the order shown and returning to the row that was current.
 */
#include "chargerules.h"

#include "core/dataset.h"

namespace orl {

QString positionNumber(int count)
{
    // For example, 3 gives "03" and 12 gives "12".
    return count < 10 ? QStringLiteral("0%1").arg(count) : QString::number(count);
}

void prepareChargeItems(Dataset &ds)
{
    if (ds.isEditing())
        ds.post();
    const int cat = ds.fieldIndex(QStringLiteral("item_cat"));
    const int name = ds.fieldIndex(QStringLiteral("item_name"));
    // r only advances past a kept row, so the row that moves into place after a deletion is still
    // checked.
    for (int r = 0; r < ds.recordCount();) {
        if (ds.valueAt(r, cat).toString().trimmed().isEmpty() || ds.valueAt(r, name).toString().trimmed().isEmpty()) {
            ds.moveTo(r);
            ds.deleteRecord();
        } else {
            ++r;
        }
    }
    const int keep = ds.recNo();
    const int sn = ds.fieldIndex(QStringLiteral("sn"));
    for (int r = 0; r < ds.recordCount(); ++r)
        if (ds.valueAt(r, sn).toString() != positionNumber(r + 1))
            ds.setStoredValue(ds.storageRowAt(r), sn, positionNumber(r + 1));
    if (keep >= 0)
        ds.moveTo(keep);
}

} // namespace orl
