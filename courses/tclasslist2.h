#pragma once

#include "tclasslist.h"

namespace orl {

class Tsbase;

// The participants of one activity, grouped for printing by way of taking part and assembly point.
class Tclasslist2 : public Tclasslist_base
{
    Q_OBJECT
public:
    explicit Tclasslist2(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *ADOQuery2; // the activity
    QLineEdit *nameBox; // the activity's name

    // Shows the activity of the code in the boxes (the lookup's hand-back).
    void setActivity(const QString &code);
    void browseButtonClick() override;
    // What the activity lookup handed back (tests hand over a dialog they drove).
    void activityPicked(const Tsbase &lookup);
    ReportData reportData() const override;

protected:
    void runQuery(const QString &code) override;
};

} // namespace orl
