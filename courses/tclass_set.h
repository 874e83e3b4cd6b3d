#pragma once

#include "tclass_base.h"

class QPushButton;

namespace orl {

// Courses of the company: the list, the course's data, its enrolled members and its lesson dates.
class Tclass_set : public Tclass_base
{
    Q_OBJECT
public:
    explicit Tclass_set(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *ADOQuery3; // lesson dates of the course

    TfrmColorDBGrid *lessonGrid;

    QPushButton *openButton; // 調閱單據
    QPushButton *Button2;    // 產生
    QPushButton *Button3;    // 刪除 (lesson date)

    void openButtonClick();
    void Button2Click();
    void Button3Click();

protected:
    std::vector<Dataset *> extraPages() const override { return {ADOQuery3}; }
    void loadExtraPages(const QString &code, bool none) override;
    void prepareExtraPages() override;
    QString deleteRefusal(const QSqlDatabase &db, const QString &code) const override;
    void deleteDependents(const QSqlDatabase &db, const QString &code) const override;
    std::vector<std::pair<QString, QString>> memberFields() const override;
    void updateOwnControls() override;
};

} // namespace orl
