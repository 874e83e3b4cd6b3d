#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace orl::attendance {

// One reading of the computer's clock, as the clock window shows and stores it.
struct Reading {
    QString date; // yyyy/MM/dd
    QString time; // hh:mm
    int day = 0;  // clock_sn: the day of the month
};
Reading readingOf(const QDateTime &now);

// Tells a card reader's burst from typing by its speed. A reader is a keyboard that types a whole
// number within a few milliseconds; a person needs far longer between two keys. Characters are held
// while they follow each other within the gap; held characters count as a scan once there are at
// least the given number of them. Times are the keys' own timestamps in milliseconds, so that keys
// that waited in the queue while the window was busy are still judged by when they were pressed.
class ScanBurst
{
public:
    static constexpr qint64 kGap = 40;
    static constexpr int kLength = 3;

    explicit ScanBurst(qint64 gap = kGap, int length = kLength)
        : m_gap(gap)
        , m_length(length)
    {
    }

    // Whether a character at `at` still joins the held ones; when not, they are complete and are
    // handed on before this one is held.
    bool continues(qint64 at) const;
    void hold(const QString &text, qint64 at);
    bool isEmpty() const { return m_count == 0; }
    // The held characters came from a reader, not from a person.
    bool isScan() const { return m_count >= m_length; }
    // The held text, which is dropped.
    QString take();

private:
    qint64 m_gap;
    int m_length;
    QString m_text;
    int m_count = 0;
    qint64 m_last = 0;
};

// What a scanner or a keyboard typed, as a number to look up: spaces and control characters are
// dropped and full-width forms become their half-width letters and digits.
QString normaliseScan(const QString &typed);

struct Member {
    QString number; // cus_no
    QString name;   // cus_name
};
// The member of a scanned or typed text: a member number of the company, else the card number
// (cus_cardno) of exactly one of its members. False when neither holds.
bool findMember(const QSqlDatabase &db, const QString &company, const QString &text, Member *found);

enum class Direction { In, Out };

// A clocking as stored: the day's row after the write.
struct Stored {
    QString date;
    QString arrival;    // clock_stime2
    QString leaving;    // clock_etime2
    QString course;     // class_no
    bool added = false; // a new row for the day
};

// Writes a clocking into the member's row of the day, in one transaction: a new row gets the company,
// the member, the date and clock_sn; a check-in writes the course and the arrival time; a check-out
// writes the leaving time and the course only where the row has none. Another workstation adding the
// same row meanwhile makes this one update it. Throws UserError ("編號錯誤！": no such member
// any more), DbError.
Stored clockMember(const QSqlDatabase &db, const QString &company, const QString &member, const QString &course,
                   const Reading &at, Direction direction);

// The message of a stored clocking: the name, "報到時間：" or "離開時間：", the date and the time.
QString clockMessage(const QString &name, Direction direction, const Stored &stored);

// Older databases could hold several rows of one member and day. Each such set becomes its last
// written row, which takes the course and times it lacks from the others (latest first).
void mergeClockDuplicates(const QSqlDatabase &db);

} // namespace orl::attendance

namespace orl {
using attendance::mergeClockDuplicates;
}
