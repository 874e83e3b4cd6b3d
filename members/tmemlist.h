#pragma once

#include "tmemlist_base.h"

class QComboBox;

namespace orl {

class CatlogComboBox;
struct MemberCriteria;

// The member query "會員資料查詢": the company's members by category, education, sex, name,
// telephone, occupation, address, birthday (month/day) and age.
class Tmemlist : public Tmemlist_base
{
    Q_OBJECT
public:
    explicit Tmemlist(QWidget *parent = nullptr, const ModuleContext &context = {});

    CatlogComboBox *typeBox; // 類別 ("CC")
    CatlogComboBox *techBox; // 學歷 ("SC")
    QComboBox *sexBox;       // 性別
    QLineEdit *nameEdit;     // 姓名 (cus_att)
    QLineEdit *telEdit;      // 電話
    QLineEdit *jobEdit;      // 職業
    QLineEdit *addEdit;      // 地址
    QLineEdit *birthFrom;    // 生日 "mm/dd"
    QLineEdit *birthTo;
    QLineEdit *ageFrom; // 年齡
    QLineEdit *ageTo;

    MemberCriteria criteriaOfPanel() const;
    // The year ages count from: the year the window opened.
    int year() const { return m_year; }

    // A day picked for the first birthday box goes to both, for the second to the second only.
    void birthFromPicked(const QDate &date);
    void birthToPicked(const QDate &date);

    void toolbarsbexitClick() override;

protected:
    BoundQuery searchQuery() const override;
    QString handoffName(int row) const override;

private:
    int m_year;
};

} // namespace orl
