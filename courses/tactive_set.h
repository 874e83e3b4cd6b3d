#pragma once

#include "tclass_base.h"

class QLineEdit;
class QPushButton;

namespace orl {

// Activities of the company: the list, the activity's data and its participants with their way of
// taking part and assembly point.
class Tactive_set : public Tclass_base
{
    Q_OBJECT
public:
    explicit Tactive_set(QWidget *parent = nullptr, const ModuleContext &context = {});

    QLineEdit *areaBox;   // 集合地點
    QPushButton *Button2; // 寫入

    // The "TY" choices offered under 參加方式.
    QStringList wayChoices() const { return m_ways; }

    void Button2Click();

protected:
    QString deleteRefusal(const QSqlDatabase &db, const QString &code) const override;
    std::vector<std::pair<QString, QString>> memberFields() const override;

private:
    QStringList m_ways;
};

} // namespace orl
