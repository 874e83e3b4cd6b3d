#pragma once

#include "framework/tstatlist.h"

namespace orl {

// "每日收款統計表": the tuition receipts of a period, today's when the window opens. Only read.
class Tacctlist6 : public TStatList
{
    Q_OBJECT
public:
    explicit Tacctlist6(QWidget *parent = nullptr, const ModuleContext &context = {});

protected:
    void runQuery() override;
};

} // namespace orl
