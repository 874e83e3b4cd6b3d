/*
 * Qt Test cases for Dataset, which caches the rows of one table. open runs a select with bound
 * values into the cache, setValue, append and deleteRecord change the cache, and applyUpdates
 * writes all pending changes in one transaction while keeping the cache when a write fails. A
 * write refuses, with RowChangedError, rows that another connection changed since they were read.
 * Document numbers come from calnonum, using a numbering rule per document kind, and applyNumbered
 * or an onUniqueClash hook renumbers on a clash. The last cases compare native reads with
 * QSqlQuery and drive DatasetCells storage directly.
 */
#include "core/dataset.h"
#include "core/docnumber.h"
#include "core/sqldialect.h"
#include "support/rows.h"
#include "support/testdb.h"

#include <QDate>
#include <QSignalSpy>
#include <QtTest>

using namespace orl;
using namespace orl::test;

// QtTest runs each private slot as one test. A slot with a matching _data slot runs once per data
// row.
class TestDataset : public QObject
{
    Q_OBJECT

private slots:
    void applyWritesInsertsChangesDeletes();
    void failedWriteKeepsCacheAndWritesNothing();
    void headerAndLinesInOneTransaction();
    void otherWorkstation_data();
    void otherWorkstation();
    void writtenRowsAreKnownAgain();
    void cancelUpdatesRestoresLoadedRows();
    void widthIsRefusedNotTruncated();
    void sortFilterLocate();
    void sortRefusesUnknownField();
    void defaultsAndUntouchedNewRow();
    void notifications();
    void nativeReadGivesQSqlQueryValues();
    void cellsGiveBackWhatWasStored();

    void stem_data();
    void stem();
    void numbering_data();
    void numbering();
    void badDateGivesNoNumber();
    void hundredthDocumentRefused();
    void clashRenumbersHeaderAndLines();
    void uniqueClashRetriesFromSavepoint();

private:
    // Returns the first column of the single-row result as an int, for count queries with optional
    // bound values.
    static int count(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
    {
        return scalar(db, sql, values).toInt();
    }
    static const QString kMembers;
};

// Reads one company's members ordered by member number. The company is bound as the only value.
const QString TestDataset::kMembers = QStringLiteral("select * from custom where comp = ? order by cus_no");

// Edits, deletes and appends stay in the cache until applyUpdates writes them together.
void TestDataset::applyWritesInsertsChangesDeletes()
{
    ORL_FRESH_DB(fresh);
    QSqlDatabase db = fresh->db();
    addMember(db, "總公司", "A001", "王小明");
    addMember(db, "總公司", "A002", "李大同");
    addMember(db, "分公司", "A001", "別家的");

    Dataset ds(db, "custom");
    ds.open(kMembers, {"總公司"});
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.text("cus_name"), QString("王小明"));
    QCOMPARE(ds.state(), Dataset::State::Browse);

    // setValue on a browsed row enters Edit, and moving with next posts the edit and returns to
    // Browse.
    ds.setValue("cus_name", "王大明");
    QCOMPARE(ds.state(), Dataset::State::Edit);
    ds.next();
    QCOMPARE(ds.state(), Dataset::State::Browse);
    // Deletes A002, the row the cursor has just moved to.
    ds.deleteRecord();
    ds.append();
    ds.setValue("comp", "總公司");
    ds.setValue("cus_no", "A003");
    ds.setValue("cus_name", "張三");
    ds.post();
    // Before it is written, a new row has no row id. The check accepts either an invalid or a null
    // QVariant.
    QVERIFY(!ds.rowId().isValid() || ds.rowId().isNull());
    QCOMPARE(count(db, "select count(*) from custom where comp = '總公司'"), 2); // nothing written yet

    // Writes the A001 rename, the A002 delete and the A003 insert, and leaves the cursor on the
    // inserted row.
    ds.applyUpdates();
    QVERIFY(!ds.hasPendingUpdates());
    QCOMPARE(ds.text("cus_no"), QString("A003"));
    // The rid assigned by the database is read back into the cached row.
    QVERIFY(ds.rowId().toInt() > 0);
    QCOMPARE(scalar(db, "select cus_no from custom where rid = ?", {ds.rowId()}).toString(), QString("A003"));
    QCOMPARE(scalar(db, "select cus_name from custom where comp = ? and cus_no = ?", {"總公司", "A001"}).toString(),
             QString("王大明"));
    QCOMPARE(count(db, "select count(*) from custom where cus_no = 'A002'"), 0);
    // Member A001 of the other company is untouched.
    QCOMPARE(count(db, "select count(*) from custom where comp = '分公司'"), 1);

    // The new row's rid lets a later change reach it.
    ds.setValue("cus_name", "張三豐");
    ds.applyUpdates();
    QCOMPARE(scalar(db, "select cus_name from custom where cus_no = 'A003'").toString(), QString("張三豐"));
}

void TestDataset::failedWriteKeepsCacheAndWritesNothing()
{
    ORL_FRESH_DB(fresh);
    QSqlDatabase db = fresh->db();
    addMember(db, "總公司", "A001", "王小明");
    addMember(db, "總公司", "A002", "李大同");

    Dataset ds(db, "custom");
    ds.open(kMembers, {"總公司"});
    ds.setValue("cus_name", "改過的");
    ds.post();
    // Each append keeps the previous new row in the cache, as the record count of 5 later shows.
    for (const char *no : {"B001", "A001", "B003"}) { // the second clashes with a stored number
        ds.append();
        ds.setValue("comp", "總公司");
        ds.setValue("cus_no", QString::fromLatin1(no));
    }
    ds.post();

    bool unique = false;
    try {
        // The A001 insert clashes with the stored member. The whole write is rolled back, so the
        // rename and the B001 insert are gone too.
        ds.applyUpdates();
    } catch (const DbError &e) {
        unique = e.isUniqueViolation();
    }
    QVERIFY(unique);
    QCOMPARE(count(db, "select count(*) from custom"), 2);
    QCOMPARE(scalar(db, "select cus_name from custom where cus_no = 'A001'").toString(), QString("王小明"));
    QVERIFY(ds.hasPendingUpdates());
    // Two loaded rows plus three appended rows, all still in the cache.
    QCOMPARE(ds.recordCount(), 5);
    QCOMPARE(ds.valueAt(0, ds.fieldIndex("cus_name")).toString(), QString("改過的"));

    // Mend the clash in the cache and save again: everything arrives once.
    QVERIFY(ds.locate("cus_no", "A001"));
    QVERIFY(ds.locate("cus_no", "A001")); // the loaded row comes first
    // Appended rows follow the loaded ones, so last is B003 and prior is the appended A001.
    ds.last();
    ds.prior();
    QCOMPARE(ds.text("cus_no"), QString("A001"));
    ds.setValue("cus_no", "B002");
    ds.applyUpdates();
    // Two loaded rows plus three new rows, with the rename stored only once.
    QCOMPARE(count(db, "select count(*) from custom"), 5);
    QCOMPARE(count(db, "select count(*) from custom where cus_name = '改過的'"), 1);
    QVERIFY(!ds.hasPendingUpdates());
}

// Each row holds what this dataset does to A001, the SQL run first on another connection, and
// whether applyUpdates must refuse.
void TestDataset::otherWorkstation_data()
{
    QTest::addColumn<QString>("ours"); // "name", "phone" or "delete", on member A001
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("refused");
    const QString name = "update custom set cus_name = '別人改的' where cus_no = 'A001'";
    const QString phone = "update custom set cus_tel1 = '0911000111' where cus_no = 'A001'";
    const QString gone = "delete from custom where cus_no = 'A001'";
    QTest::newRow("both change the name") << "name" << name << true;
    // A change to a different column of the same row is not a clash, so both edits stand.
    QTest::newRow("they the phone, we the name") << "name" << phone << false;
    // Both write the phone that was empty when it was read. Theirs already differs from the value
    // we read, so ours is refused.
    QTest::newRow("both fill the empty phone") << "phone" << phone << true;
    QTest::newRow("they delete, we change") << "name" << gone << true;
    // Deleting a row that another connection changed after our read is refused.
    QTest::newRow("they change, we delete") << "delete" << phone << true;
    QTest::newRow("both delete") << "delete" << gone << true;
    // Their change to A003 does not affect our delete of A001.
    QTest::newRow("they change another member") << "delete"
                                                << "update custom set cus_name = 'x' where cus_no = 'A003'" << false;
}

// Two workstations on one database: a row changed or removed since this dataset read it is not
// overwritten; nothing of the batch is written and the edits stay for another try.
void TestDataset::otherWorkstation()
{
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(bool, refused);
    ORL_FRESH_DB(fresh);
    QSqlDatabase db = fresh->db();
    for (const char *no : {"A001", "A002", "A003"})
        addMember(db, "總公司", QString::fromLatin1(no), "王小明");
    Dataset ds(db, "custom");
    ds.open(kMembers, {"總公司"});
    // A second connection to the same database, whose writes this dataset cannot see in its cache.
    QSqlDatabase other = fresh->otherConnection("other");
    // Their change lands after our read, so our cache still holds the old values.
    exec(other, theirs);

    QVERIFY(ds.locate("cus_no", "A002"));
    ds.setValue("cus_name", "李大同"); // written first: it must not stay written
    QVERIFY(ds.locate("cus_no", "A001"));
    if (ours == "delete")
        ds.deleteRecord();
    else
        ds.setValue(ours == "name" ? "cus_name" : "cus_tel1", "我們改的");
    QString message;
    try {
        ds.applyUpdates();
    } catch (const RowChangedError &e) {
        message = e.message();
    }
    QCOMPARE(!message.isEmpty(), refused);
    if (refused) {
        // The message names the member by number and name, taken from the row as read.
        QCOMPARE(message, QString("會員 A001 王小明: 資料已被其他使用者修改, 請重新讀取"));
        // Through the other connection, A002 still has its old name, because the earlier write in
        // the batch was undone.
        QCOMPARE(scalar(other, "select cus_name from custom where cus_no = 'A002'").toString(), QString("王小明"));
        QVERIFY(ds.hasPendingUpdates());
        QVERIFY(ds.locate("cus_no", "A002"));
        QCOMPARE(ds.text("cus_name"), QString("李大同"));
        return;
    }
    QCOMPARE(scalar(other, "select cus_name from custom where cus_no = 'A002'").toString(), QString("李大同"));
    // || joins text in SQLite and PostgreSQL. The joined value shows that our name and their phone
    // are both stored.
    if (ours == "name") // both changes stand
        QCOMPARE(scalar(other, "select cus_name || cus_tel1 from custom where cus_no = 'A001'").toString(),
                 QString("我們改的0911000111"));
    else
        QCOMPARE(count(other, "select count(*) from custom where cus_no = 'A001'"), 0);
}

// Values a dataset wrote itself, of every column type, are found again as written: no false alarm.
void TestDataset::writtenRowsAreKnownAgain()
{
    ORL_FRESH_DB(fresh);
    QSqlDatabase db = fresh->db();
    Dataset items(db, "service_list");
    items.open("select * from service_list where comp = ?", {"總公司"});
    items.append();
    items.setValue("comp", "總公司");
    items.setValue("item_name", "學費");
    items.setValue("item_p", "1200"); // typed into a box
    items.setValue("sn", 7);          // a number into a text column
    items.applyUpdates();
    // This change is matched against the values the first write stored after conversion. A
    // mismatch would raise RowChangedError.
    items.setValue("item_p", 1300);
    items.setValue("sn", "08");
    items.applyUpdates();

    Dataset courses(db, "class_m");
    courses.open("select * from class_m where comp = ?", {"總公司"});
    courses.append();
    courses.setValue("comp", "總公司");
    courses.setValue("class_no", "C1");
    courses.setValue("class_mon1", 0.1);
    courses.setValue("class_mon2", 1234567.891);
    courses.applyUpdates();
    // 1/3 has no finite decimal form, so the next write checks that such a stored amount is still
    // recognised.
    courses.setValue("class_mon1", 1.0 / 3.0);
    courses.applyUpdates();

    items.deleteRecord(); // matched against the values as written
    items.applyUpdates();
    courses.refresh(); // matched against the values as the database hands them back
    courses.setValue("class_name", "改名");
    courses.applyUpdates();
    courses.deleteRecord();
    courses.applyUpdates();
    // Every change and delete went through without RowChangedError, leaving both tables empty.
    QCOMPARE(count(db, "select count(*) from service_list") + count(db, "select count(*) from class_m"), 0);
}

// Dataset::applyUpdates over a list of datasets writes them all in one transaction.
void TestDataset::headerAndLinesInOneTransaction()
{
    ORL_FRESH_DB(fresh);
    QSqlDatabase db = fresh->db();
    addMember(db, "總公司", "A001", "王小明");

    // The second dataset's write fails after the first one's succeeded: neither may stay written.
    Dataset header(db, "service_m");
    Dataset other(db, "custom");
    header.open("select * from service_m where comp = ?", {"總公司"});
    other.open(kMembers, {"總公司"});
    header.append();
    header.setValue("comp", "總公司");
    header.setValue("ser_no", "R24010101");
    other.append();
    other.setValue("comp", "總公司");
    other.setValue("cus_no", "A001");
    // A001 already exists, so the custom insert fails after service_m was written. DbError
    // propagates and both rows roll back.
    QVERIFY_THROWS_EXCEPTION(DbError, Dataset::applyUpdates({&header, &other}));
    QCOMPARE(count(db, "select count(*) from service_m"), 0);
    QVERIFY(header.hasPendingUpdates());
    QVERIFY(other.hasPendingUpdates());

    // Fixing the member number lets the same pending header and member be written together.
    other.setValue("cus_no", "A002");
    Dataset::applyUpdates({&header, &other});
    QCOMPARE(count(db, "select count(*) from service_m where ser_no = 'R24010101'"), 1);
    QCOMPARE(count(db, "select count(*) from custom"), 2);
}

// cancelUpdates drops every pending edit, delete and appended row, and returns to the loaded rows
// in Browse.
void TestDataset::cancelUpdatesRestoresLoadedRows()
{
    ORL_FRESH_DB(fresh);
    QSqlDatabase db = fresh->db();
    addMember(db, "總公司", "A001", "王小明");
    addMember(db, "總公司", "A002", "李大同");
    Dataset ds(db, "custom");
    ds.open(kMembers, {"總公司"});
    ds.setValue("cus_name", "改");
    ds.next();
    ds.deleteRecord();
    ds.append();
    ds.setValue("cus_no", "A009");
    ds.cancelUpdates();
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.valueAt(0, ds.fieldIndex("cus_name")).toString(), QString("王小明"));
    QCOMPARE(ds.valueAt(1, ds.fieldIndex("cus_name")).toString(), QString("李大同"));
    QVERIFY(!ds.hasPendingUpdates());
}

// setValue checks a value against the column definition and throws FieldError instead of storing a
// value that does not fit.
void TestDataset::widthIsRefusedNotTruncated()
{
    ORL_FRESH_DB(fresh);
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list where comp = ?", {"總公司"});
    ds.setDisplayLabel("item_name", "項目");
    ds.append();
    // The error message uses the label set with setDisplayLabel, not the field name.
    ds.setValue("item_name", QString(50, QChar(0x8AB2))); // 50 characters fit
    try {
        ds.setValue("item_name", QString(51, QChar(0x8AB2)));
        QFAIL("51 characters must be refused");
    } catch (const FieldError &e) {
        QVERIFY2(e.message().contains("項目") && e.message().contains("50"), qPrintable(e.message()));
    }
    // The refused 51-character value leaves the 50-character value in place.
    QCOMPARE(ds.text("item_name").size(), 50);
    try {
        // Text that is not an integer is refused for item_p, while a numeric string such as 120 is
        // converted.
        ds.setValue("item_p", "十元");
        QFAIL("a text amount must be refused");
    } catch (const FieldError &e) {
        QVERIFY(e.message().contains("整數"));
    }
    ds.setValue("item_p", "120");
    QCOMPARE(ds.value("item_p").toInt(), 120);
}

// Sort, filter and locate work on the cache. refresh reads the rows again and keeps the sort order
// and the current row.
void TestDataset::sortFilterLocate()
{
    ORL_FRESH_DB(fresh);
    QSqlDatabase db = fresh->db();
    const QStringList names{"Chen", "abe", "Bob", "alan"};
    for (int i = 0; i < names.size(); ++i)
        exec(db, "insert into service_list (comp, item_cat, item_name, item_p) values (?, ?, ?, ?)",
             {"總公司", i % 2 ? "課程" : "教材", names[i], (i + 1) * (i % 2 ? 100 : 7)});
    Dataset ds(db, "service_list");
    ds.open("select * from service_list where comp = ?", {"總公司"});
    const int p = ds.fieldIndex("item_p");
    const int n = ds.fieldIndex("item_name");

    // Sorting by amount descending gives 400, 200, 21, 7.
    ds.setSort("item_p DESC");
    QList<int> amounts;
    for (int r = 0; r < ds.recordCount(); ++r)
        amounts << ds.valueAt(r, p).toInt();
    QCOMPARE(amounts, (QList<int>{400, 200, 21, 7}));
    // Bob sorts ahead of abe and alan here, so capitals come before lower-case letters in this
    // order.
    ds.setSort("ITEM_NAME", true); // field names are matched regardless of case
    QCOMPARE(ds.valueAt(0, n).toString(), QString("Bob"));

    // PartialKey matches a prefix and CaseInsensitive ignores case, so AL finds alan.
    QVERIFY(ds.locate("item_name", "AL", Dataset::CaseInsensitive | Dataset::PartialKey));
    QCOMPARE(ds.text("item_name"), QString("alan"));
    const int before = ds.recNo();
    // A locate that finds nothing leaves the cursor where it was.
    QVERIFY(!ds.locate("item_name", "zz", Dataset::PartialKey));
    QCOMPARE(ds.recNo(), before);
    // locate on an int column with 21 finds Bob.
    QVERIFY(ds.locate("item_p", 21));
    QCOMPARE(ds.text("item_name"), QString("Bob"));

    // The filter reads storedValue for each row. Only abe (200) and alan (400) stay visible, still
    // in name order.
    ds.setFilter([p](const Dataset &d, int row) { return d.storedValue(row, p).toInt() >= 100; });
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.valueAt(0, n).toString(), QString("abe"));
    ds.clearFilter();
    QCOMPARE(ds.recordCount(), 4);

    // Refresh keeps the order and the row, and sees rows written by others.
    QVERIFY(ds.locate("item_name", "Chen"));
    exec(db, "insert into service_list (comp, item_name, item_p) values ('總公司', 'Aaron', 1)");
    // Aaron joins and sorts first by name, while the cursor stays on Chen.
    ds.refresh();
    QCOMPARE(ds.recordCount(), 5);
    QCOMPARE(ds.text("item_name"), QString("Chen"));
    QCOMPARE(ds.valueAt(0, n).toString(), QString("Aaron"));
}

// setSort takes only known field names with an optional direction. Anything else throws FieldError
// and leaves the sort empty.
void TestDataset::sortRefusesUnknownField()
{
    ORL_FRESH_DB(fresh);
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list");
    // A sort string with extra SQL after the field name is refused rather than used.
    QVERIFY_THROWS_EXCEPTION(FieldError, ds.setSort("item_p; drop table custom"));
    QVERIFY_THROWS_EXCEPTION(FieldError, ds.setSort("nosuch ASC"));
    QVERIFY(ds.sort().isEmpty());
}

void TestDataset::defaultsAndUntouchedNewRow()
{
    ORL_FRESH_DB(fresh);
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list");
    // Field defaults fill each new row on append.
    ds.setFieldDefault("comp", "總公司");
    ds.setFieldDefault("item_p", QVariant(0));
    ds.append();
    QCOMPARE(ds.state(), Dataset::State::Insert);
    QCOMPARE(ds.text("comp"), QString("總公司"));
    QCOMPARE(ds.value("item_p").toInt(), 0);
    // A new row holding only its defaults is not a pending update.
    QVERIFY(!ds.hasPendingUpdates());
    ds.first(); // leaving a new row nobody typed into drops it
    QCOMPARE(ds.recordCount(), 0);
    QCOMPARE(ds.state(), Dataset::State::Browse);
}

void TestDataset::notifications()
{
    ORL_FRESH_DB(fresh);
    QSqlDatabase db = fresh->db();
    addMember(db, "總公司", "A001", "甲");
    addMember(db, "總公司", "A002", "乙");
    Dataset ds(db, "custom");
    // The spies connect before open. The signals open itself sends are cleared next.
    QSignalSpy scrolls(&ds, &Dataset::afterScroll);
    QSignalSpy states(&ds, &Dataset::stateChanged);
    ds.open(kMembers, {"總公司"});
    scrolls.clear();
    states.clear();
    ds.next();
    QCOMPARE(scrolls.count(), 1);
    // No move means no afterScroll signal.
    ds.next(); // already at the end
    QCOMPARE(scrolls.count(), 1);
    // The first change to a browsed row enters Edit, giving one stateChanged.
    ds.setValue("cus_name", "丙");
    QCOMPARE(states.count(), 1);
    // cancel returns to Browse with a second stateChanged and restores the old name.
    ds.cancel();
    QCOMPARE(states.count(), 2);
    QCOMPARE(ds.text("cus_name"), QString("乙"));
}

// Each row holds a document kind, a date and the day stem its numbering rule makes: an optional
// letter followed by date digits.
void TestDataset::stem_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("stem");
    // The year of 2005 gives the single digit 5, so the stem is I, 5, 07, 09.
    QTest::newRow("purchase, one-digit year") << int(DocumentKind::Purchase) << "2005/07/09"
                                              << "I50709";
    // Receipts use the ROC year after the letter A: 2024 - 1911 = 113.
    QTest::newRow("receipt, ROC year") << int(DocumentKind::Receipt) << "2024/01/15"
                                       << "A1130115";
    // Charges use R, a two-digit year, the month and the day.
    QTest::newRow("charge") << int(DocumentKind::Charge) << "2024/03/05"
                            << "R240305";
    // Agreements have no letter, so 2031/12/31 gives 311231.
    QTest::newRow("agreement, no letter") << int(DocumentKind::Agreement) << "2031/12/31"
                                          << "311231";
}

void TestDataset::stem()
{
    QFETCH(int, kind);
    QFETCH(QString, date);
    QFETCH(QString, stem);
    QCOMPARE(dayStem(numberingRule(DocumentKind(kind)), date), stem);
}

// calnonum appends a two-digit sequence to the day stem, one above the highest stored number of
// that company with that stem.
void TestDataset::numbering_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("stored"); // "company:number"
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("expected");
    const int purchase = int(DocumentKind::Purchase);
    // I24030499 belongs to the day before, so 2024/03/05 starts at 01.
    QTest::newRow("first of the day") << purchase << QStringList{"總公司:I24030499"} << "2024/03/05"
                                      << "I24030501";
    QStringList nine;
    // Stores I24030501 to I24030509, so the next number is 10.
    for (int i = 1; i <= 9; ++i)
        nine << QStringLiteral("總公司:I240305%1").arg(i, 2, 10, QLatin1Char('0'));
    QTest::newRow("tenth") << purchase << nine << "2024/03/05"
                           << "I24030510";
    // Numbers of another company do not count.
    QTest::newRow("other company ignored")
        << purchase << QStringList{"總公司:I24030501", "分公司:I24030507"} << "2024/03/05"
        << "I24030502";
    QTest::newRow("one-digit year") << purchase << QStringList{"總公司:I5070901"} << "2005/07/09"
                                    << "I5070902";
    // The stored P24011501 does not share the receipt's stem, so the receipt starts at A113011501.
    QTest::newRow("receipt ROC year") << int(DocumentKind::Receipt) << QStringList{"總公司:P24011501"} << "2024/01/15"
                                      << "A113011501";
    // Payment numbers count only their own stem: A113011503 is ignored and P24011504 leads to 05.
    QTest::newRow("receipts and payments apart")
        << int(DocumentKind::VendorPayment) << QStringList{"總公司:A113011503", "總公司:P24011504"} << "2024/01/15"
        << "P24011505";
    // A stored number with an underscore where the stem has a digit must not count for the day.
    QTest::newRow("like wildcards are plain text") << purchase << QStringList{"總公司:I2403_599"} << "2024/03/05"
                                                   << "I24030501";
}

void TestDataset::numbering()
{
    QFETCH(int, kind);
    QFETCH(QStringList, stored);
    QFETCH(QString, date);
    QFETCH(QString, expected);
    ORL_FRESH_DB(fresh);
    const NumberingRule &rule = numberingRule(DocumentKind(kind));
    for (const QString &s : stored) {
        const QStringList parts = s.split(':');
        // Inserts into the rule's own table and number column, so one loop serves every kind.
        exec(fresh->db(), QStringLiteral("insert into %1 (comp, %2) values (?, ?)").arg(rule.table, rule.numberColumn),
             {parts[0], parts[1]});
    }
    QCOMPARE(calnonum(fresh->db(), rule, "總公司", date), expected);
}

// A month of 13, an unpadded date, an empty string or a blank date mask all throw NumberingError
// instead of giving a number.
void TestDataset::badDateGivesNoNumber()
{
    ORL_FRESH_DB(fresh);
    for (const char *date : {"2024/13/01", "2024/1/5", "", "____/__/__"})
        QVERIFY_THROWS_EXCEPTION(NumberingError,
                                 calnonum(fresh->db(), numberingRule(DocumentKind::Charge), "總公司", date));
}

// Two digits allow 99 documents a day. With 99 stored, the next request throws NumberingError,
// whose message mentions 99.
void TestDataset::hundredthDocumentRefused()
{
    ORL_FRESH_DB(fresh);
    exec(fresh->db(), "insert into service_m (comp, ser_no) values ('總公司', 'R24030599')");
    try {
        calnonum(fresh->db(), numberingRule(DocumentKind::Charge), "總公司", "2024/03/05");
        QFAIL("a hundredth number must be refused");
    } catch (const NumberingError &e) {
        QVERIFY(e.message().contains("99"));
    }
}

void TestDataset::clashRenumbersHeaderAndLines()
{
    ORL_FRESH_DB(fresh);
    QSqlDatabase db = fresh->db();
    const NumberingRule &rule = numberingRule(DocumentKind::Charge);
    Dataset header(db, "service_m");
    Dataset lines(db, "service_item");
    header.open("select * from service_m where comp = ?", {"總公司"});
    lines.open("select * from service_item where comp = ?", {"總公司"});
    header.append();
    header.setValue("comp", "總公司");
    header.setValue("ser_date", "2024/03/05");
    // Nothing is stored for the day yet, so the proposal is 01.
    const QString proposed = calnonum(db, rule, "總公司", "2024/03/05");
    QCOMPARE(proposed, QString("R24030501"));
    header.setValue("ser_no", proposed);
    for (int i = 0; i < 2; ++i) {
        lines.append();
        lines.setValue("comp", "總公司");
        lines.setValue("ser_no", proposed);
        lines.setValue("item_name", QStringLiteral("項目%1").arg(i));
    }
    // Another operator saves the same number first.
    exec(db, "insert into service_m (comp, ser_no) values ('總公司', 'R24030501')");

    // On the clash, applyNumbered takes the next free number, sets it on the header and its lines,
    // and returns true because it renumbered.
    QVERIFY(applyNumbered(rule, "總公司", header, {&lines}));
    QCOMPARE(header.text("ser_no"), QString("R24030502"));
    QCOMPARE(count(db, "select count(*) from service_item where ser_no = 'R24030502'"), 2);
    QCOMPARE(count(db, "select count(*) from service_m where ser_no = 'R24030502'"), 1);

    // An unclashing save says nothing.
    header.append();
    header.setValue("comp", "總公司");
    header.setValue("ser_date", "2024/03/05");
    header.setValue("ser_no", calnonum(db, rule, "總公司", "2024/03/05"));
    // 01 and 02 are stored, so calnonum gives 03, which is written unchanged, and applyNumbered
    // returns false.
    QVERIFY(!applyNumbered(rule, "總公司", header, {&lines}));
    QCOMPARE(header.text("ser_no"), QString("R24030503"));
}

void TestDataset::uniqueClashRetriesFromSavepoint()
{
    ORL_FRESH_DB(fresh);
    QSqlDatabase db = fresh->db();
    exec(db, "insert into service_m (comp, ser_no) values ('總公司', 'R24030501')");
    Dataset lines(db, "service_item");
    Dataset header(db, "service_m");
    lines.open("select * from service_item where comp = ?", {"總公司"});
    header.open("select * from service_m where comp = ?", {"總公司"});
    lines.append();
    lines.setValue("comp", "總公司");
    lines.setValue("ser_no", "R24030501");
    header.append();
    header.setValue("comp", "總公司");
    header.setValue("ser_no", "R24030501");

    // The lines are written first here, so the clash on the header undoes a written line.
    int clashes = 0;
    Dataset::ApplyHooks hooks;
    // The hook receives the unique-clash DbError, mends the cache, and returns true to ask for
    // another try.
    hooks.onUniqueClash = [&](const DbError &) {
        ++clashes;
        // Writes the new number into the header's current cached row before the retry.
        header.setStoredValue(header.storageRowAt(header.recNo()), header.fieldIndex("ser_no"), "R24030502");
        return true;
    };
    // The retry starts from a savepoint, so the line written before the clash ends up stored
    // exactly once.
    Dataset::applyUpdates({&lines, &header}, hooks);
    QCOMPARE(clashes, 1);
    QCOMPARE(count(db, "select count(*) from service_item"), 1);
    QCOMPARE(count(db, "select count(*) from service_m where ser_no = 'R24030502'"), 1);
    QVERIFY(!header.hasPendingUpdates() && !lines.hasPendingUpdates());

    // A clash the hook can't mend fails the whole save.
    header.append();
    header.setValue("comp", "總公司");
    header.setValue("ser_no", "R24030501");
    // Returning false gives up. The DbError propagates and the new header stays pending.
    hooks.onUniqueClash = [](const DbError &) { return false; };
    QVERIFY_THROWS_EXCEPTION(DbError, Dataset::applyUpdates({&header}, hooks));
    QVERIFY(header.hasPendingUpdates());
}

// Rows read through the client library hold, cell by cell, what QSqlQuery gives: type, value, null.
void TestDataset::nativeReadGivesQSqlQueryValues()
{
    ORL_FRESH_DB(fresh);
    QSqlDatabase db = fresh->db();
    struct Row {
        QVariant no, name, date, memo, money, num;
    };
    // A default QVariant is invalid, which gives each column a null cell in the first row.
    const QVariant null;
    // The rows cover nulls, empty values, characters outside the BMP, quotes and backslashes, int
    // extremes, and a 255-character text.
    const std::vector<Row> rows{
        {"C1", null, null, null, null, null},
        {"C2", "", "", "", 0.0, 0},
        {"C3", "王小明", "2024/01/05", "中文 😀 emoji 𠀋", 1234.56, 2147483647},
        {"C4", "O'Brien \\ \"q\"", "2023-12-31", "line\nbreak\ttab", -0.01, -2147483647},
        {"C5", "  spaced  ", "1999/9/9", QString(255, QChar(u'長')), 99999999.99, -1},
    };
    for (const Row &r : rows)
        insertRow(db, "class_m",
                  {{"comp", "總公司"},
                   {"class_no", r.no},
                   {"class_name", r.name},
                   {"class_date", r.date},
                   {"class_memo", r.memo},
                   {"class_mon1", r.money},
                   {"class_num", r.num}});
    // A row of another company. Only the count subquery of the second query sees it.
    insertRow(db, "class_m", {{"comp", "分公司"}, {"class_no", "X"}});

    const QStringList queries{
        "select * from class_m where comp = ? order by class_no",
        // Values the statement makes: a large integer, a decimal, a count, a constant text, a date.
        "select class_no, cast(class_num as bigint) * 1000000 as big, class_mon1 * 100 as cents,"
        " (select count(*) from class_m) as n, 'x?y' as lit,"
        " cast(case when class_num > 0 then '2024-02-29' end as date) as d"
        " from class_m where comp = ? order by class_no",
        "select class_no from class_m where comp = ? and class_num > ?",
    };
    for (const QString &sql : queries) {
        // The third query ends with ? and takes two values, the company and 0 for class_num.
        const QVariantList values = sql.endsWith('?') ? QVariantList{"總公司", 0} : QVariantList{"總公司"};
        Dataset fast(db, "class_m"), plain(db, "class_m");
        // plain reads through QSqlQuery and fast through the native path, as readNatively confirms
        // for each.
        plain.setNativeReads(false);
        fast.open(sql, values);
        plain.open(sql, values);
        QVERIFY2(fast.readNatively(), qPrintable(sql));
        QVERIFY(!plain.readNatively());
        QCOMPARE(fast.fieldNames(), plain.fieldNames());
        QCOMPARE(fast.recordCount(), plain.recordCount());
        for (int r = 0; r < plain.recordCount(); ++r)
            for (int f = 0; f < plain.fieldCount(); ++f) {
                const QVariant a = fast.valueAt(r, f), b = plain.valueAt(r, f);
                const QByteArray where = QStringLiteral("%1 row %2 %3: %4 / %5")
                                             .arg(sql)
                                             .arg(r)
                                             .arg(plain.fieldNames()[f], a.toString(), b.toString())
                                             .toUtf8();
                // Type, nullness, value and nullness of the string form must all agree, so a null
                // string and an empty string are told apart.
                QVERIFY2(a.typeId() == b.typeId(), where);
                QVERIFY2(a.isNull() == b.isNull(), where);
                QVERIFY2(a == b, where);
                QVERIFY2(a.toString().isNull() == b.toString().isNull(), where);
            }
    }

    // Texts read natively sort and locate as before, and a change is written back.
    Dataset ds(db, "class_m");
    ds.open(queries[0], {"總公司"});
    // The descending sort by class_name keeps the cursor on C1, whose name is null.
    ds.setSort("class_name DESC");
    QCOMPARE(ds.text("class_no"), "C1"); // the cursor stays on its row
    ds.first();
    QCOMPARE(ds.text("class_name"), "王小明");
    // A prefix that includes an emoji outside the BMP locates C3.
    QVERIFY(ds.locate("class_memo", "中文 😀", Dataset::PartialKey));
    QCOMPARE(ds.text("class_no"), "C3");
    ds.setValue("class_memo", "改過");
    ds.applyUpdates();
    QCOMPARE(stored(db, "select class_memo from class_m where class_no = ?", {"C3"}), QStringList{"改過"});
    // locate on an int column with -1 finds C5.
    QVERIFY(ds.locate("class_num", -1));
    QCOMPARE(ds.text("class_no"), "C5");
}

// Cells read back as stored, through the changes a column goes through: nulls only, then values,
// texts replaced by shorter and longer ones, rows added and taken away.
void TestDataset::cellsGiveBackWhatWasStored()
{
    // Values of many types: typed and untyped nulls, a null and an empty QString, a bool, 64-bit
    // extremes, a double, a date, and bytes holding an embedded zero.
    const QVariantList values{QVariant(),
                              QVariant(QMetaType::fromType<QString>()),
                              QVariant(QMetaType::fromType<int>()),
                              QString(""),
                              QString(),
                              "王小明 😀",
                              true,
                              -7,
                              -(qlonglong(1) << 40),
                              qulonglong(1) << 63,
                              12.25,
                              QDate(2024, 2, 29),
                              QByteArray("\0b", 2)};
    // Two values count as equal only when type, nullness, value and the nullness of toString all
    // match.
    auto same = [](const QVariant &a, const QVariant &b) {
        return a.typeId() == b.typeId() && a.isNull() == b.isNull() && a == b &&
               a.toString().isNull() == b.toString().isNull();
    };
    DatasetCells cells;
    // reset(2) gives two columns and no rows.
    cells.reset(2);
    // A column of nulls read from the database, then every value in its last row in turn.
    for (int r = 0; r < 3; ++r) {
        // appendReadRow adds a row as if read from the database, and setNull stores a typed
        // QString null in each of its cells.
        cells.appendReadRow();
        cells.setNull(r, 0, QMetaType::QString);
        cells.setNull(r, 1, QMetaType::QString);
    }
    for (const QVariant &v : values) {
        // Each value overwrites row 2 of column 1 in turn, while row 1 must keep its typed null.
        cells.setValue(2, 1, v);
        QVERIFY2(same(cells.value(2, 1), v), qPrintable(v.toString()));
        QVERIFY(same(cells.value(1, 1), QVariant(QMetaType::fromType<QString>())));
    }
    // A long text replaced by a shorter one must not leave characters behind.
    cells.setValue(0, 1, "長一點的文字");
    cells.setValue(0, 1, "短");
    cells.setValue(1, 1, "other");
    QCOMPARE(cells.value(0, 1), QVariant("短"));
    QCOMPARE(cells.value(1, 1), QVariant("other"));
    // A new row is blank (invalid values), also in a column of typed nulls; taking it away leaves the rest.
    cells.appendRow();
    QVERIFY(!cells.value(3, 0).isValid());
    QVERIFY(same(cells.value(2, 0), QVariant(QMetaType::fromType<QString>())));
    cells.setValue(3, 0, QDate(2020, 1, 1));
    // popRow removes the newest row. The three read rows keep their cells, including the bytes
    // last written to row 2.
    cells.popRow();
    QCOMPARE(cells.rows(), 3);
    QVERIFY(same(cells.value(2, 0), QVariant(QMetaType::fromType<QString>())));
    QCOMPARE(cells.value(2, 1), QVariant(QByteArray("\0b", 2)));
}

// QTEST_GUILESS_MAIN supplies main without a GUI application. The moc include provides the slot
// metadata for a class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
