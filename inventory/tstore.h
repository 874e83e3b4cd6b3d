#pragma once

#include "stockwindow.h"

#include "framework/formkit.h"

namespace orl {

// Stock adjustments ("庫存調整"): documents of signed quantities per product, no amounts.
class Tstore : public StockWindow
{
    Q_OBJECT
public:
    explicit Tstore(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *const stockQuery; // header
    Dataset *const itemQuery;  // lines
    FormBoxes boxes;
    QPushButton *Button1; // 日期
    QPushButton *Button2; // 瀏覽

    void Button2Click() { browseDocuments(); }

protected:
    void setDefaults() override;
    void updateControls() override;
};

} // namespace orl
