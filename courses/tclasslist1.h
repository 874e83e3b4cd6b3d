#pragma once

#include "tclasslist.h"

#include "core/courses.h"

#include <QHash>
#include <optional>

namespace orl {

class Tsbase;

// The members of one course with their attendance rates, and the current member's lesson dates with
// the arrival time of each.
class Tclasslist1 : public Tclasslist_base
{
    Q_OBJECT
public:
    explicit Tclasslist1(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *ADOQuery2; // lesson dates of the course
    TfrmColorDBGrid *lessonGrid;

    // What the window shows for a member, from the query's single reads.
    courses::MemberAttendance attendanceOf(const QString &member) const;

    void browseButtonClick() override;
    // What the course lookup handed back (tests hand over a dialog they drove).
    void coursePicked(const Tsbase &lookup);
    ReportData reportData() const override;

protected:
    void runQuery(const QString &code) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void memberScroll();
    // The lesson dates with the arrival times of the given member, as the print reads them.
    QList<QVariantMap> lessonRows(const QString &member) const;

    QString m_course; // the code queried
    std::optional<courses::CourseAttendance> m_attendance;
    QHash<QString, courses::MemberAttendance> m_members;
    QHash<QString, QString> m_shownArrivals; // lesson date -> arrival of the current member
};

} // namespace orl
