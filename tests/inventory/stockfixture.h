#pragma once

#include "support/rows.h"

#include <QSqlDatabase>
#include <cstdlib>

namespace orl::test {

// A document line of the product; the quantity signed as the documents store it.
inline void addStockLine(const QString &comp, const QString &type, const QString &no, const QString &date,
                         const QString &item, const QString &store, int num)
{
    insertRow(QSqlDatabase::database("CUSConnection1"), "stock_item",
              {{"comp", comp},
               {"stock_type", type},
               {"stock_no", no},
               {"stock_date", date},
               {"item_no", item},
               {"stock_store", store},
               {"stock_num", num},
               {"item_q", std::abs(num)},
               {"item_p", 100},
               {"item_s", 100 * std::abs(num)}});
}

// Lines of two products in two companies and every kind.
inline void addStockLines()
{
    addStockLine("總公司", "進貨", "P2401", "2024/01/05", "A1", "總倉", 10);
    addStockLine("總公司", "進貨退回", "R2402", "2024/02/01", "A1", "總倉", -2);
    addStockLine("總公司", "銷貨", "S2403", "2024/03/01", "A1", "門市", -3);
    addStockLine("總公司", "調整", "T2404", "2024/04/01", "A1", "門市", 1);
    addStockLine("總公司", "班級使用", "C2405", "2024/05/01", "A1", "", -1);
    addStockLine("分公司", "進貨", "P2406", "2024/06/01", "A1", "總倉", 7);
    addStockLine("總公司", "進貨", "P2407", "2024/07/01", "B2", "總倉", 4);
}

} // namespace orl::test
