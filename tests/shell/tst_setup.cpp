/*
 * Drives the settings dialog and the start-up of the data module against link.txt, a
 * comma-separated line of connection settings kept in the program folder. Dialog tests build
 * SetupDialog over a fresh database, change its boxes, press the check button and then read three
 * things back: the messages the script recorded, the dialog result and the file. A refused save
 * must leave link.txt exactly as it was written. Start-up tests write link.txt and, where a row
 * asks for it, the first-start marker into a temporary folder. They then call FormCreate and check
 * which database files, folders and marker remain.
 */
#include "core/datamodule.h"
#include "core/programfolder.h"
#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "shell/frmsetup.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

using namespace orl;

namespace {

// Creates or truncates the file and writes the text as UTF-8; if the open fails, QVERIFY records
// the failure and returns from this helper only, so the caller goes on.
void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// link.txt naming the fresh database, written into its folder; returns the file's path.
QString writtenLink(const orl::test::FreshDatabase &fresh)
{
    const QString link = QDir(fresh.folder()).filePath(QStringLiteral("link.txt"));
    writeFile(link, fresh.linkLine());
    return link;
}

// The settings dialog over a fresh database that link.txt names, its messages answered by a script.
struct SetupDialog {
    explicit SetupDialog(const orl::test::FreshDatabase &fresh)
        : link(writtenLink(fresh))
        , dm(fresh.folder())
    {
    }
    // Members are built in declaration order: link.txt is on disk before the data module is made
    // from its folder, and the dialog is built last over dm.
    QString link;
    TDataModule1 dm;
    ScriptedDialogs script;
    TfrmSetup dlg{&dm};
};

} // namespace

class TestSetup : public QObject
{
    Q_OBJECT

private slots:
    void requiredBoxes_data();
    void requiredBoxes();
    void okRewritesAllNineFields();
    void failedConnectionKeepsFile();
    void startupOpensAndCreatesDatabase();
    void startupNeverMakesAnotherDatabase_data();
    void startupNeverMakesAnotherDatabase();
    void startupKeepsExistingDatabase_data();
    void startupKeepsExistingDatabase();
    void startupRefusesTempFolder();
    void missingDatabaseMadeOnlyWhenConfirmed();
    void dialogRefusesTempFolder();
    void startupWithoutLinkFileUsesDefaults();

private:
    // Gives the whole file as UTF-8, or an empty string when it can't be opened, so a vanished
    // file never equals a written line.
    static QString readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

void TestSetup::requiredBoxes_data()
{
    QTest::addColumn<int>("emptyBox");
    QTest::addColumn<QString>("message");
    QTest::newRow("host") << 1 << "伺服器名稱或位址資料未輸入!請在做確認";
    QTest::newRow("database") << 2 << "資料庫名稱資料未輸入!請在做確認";
    QTest::newRow("user") << 3 << "資料庫使用者資料未輸入!請在做確認";
}

void TestSetup::requiredBoxes()
{
    QFETCH(int, emptyBox);
    ORL_FRESH_DB(fresh);
    SetupDialog f(*fresh);
    auto &[link, dm, script, dlg] = f;
    // Index 0 is a placeholder, so the row's emptyBox (1 host, 2 database, 3 user) picks its box
    // directly.
    QLineEdit *boxes[] = {nullptr, dlg.Edit1, dlg.Edit2, dlg.Edit3};
    boxes[emptyBox]->clear();
    dlg.btbtnCheckClick();
    // Only the last message is compared; link.txt must still hold the fresh line, and result 0
    // means the dialog was not accepted.
    QTEST(script.lastText(), "message");
    QCOMPARE(readFile(link), fresh->linkLine());
    QCOMPARE(dlg.result(), 0);
}

void TestSetup::okRewritesAllNineFields()
{
    ORL_FRESH_DB(fresh);
    const QString link = QDir(fresh->folder()).filePath(QStringLiteral("link.txt"));
    // A seven-field line: the dialog writes nine, the port empty and the default temporary folder.
    QStringList fields = fresh->linkLine().split(QLatin1Char(','));
    // Index 7 of the full fresh line is the port; it is saved here because the shortened file
    // keeps only indexes 0 to 6 and a trailing comma.
    const QString port = fields.value(7);
    writeFile(link, QStringList(fields.mid(0, 7)).join(QLatin1Char(',')) + QLatin1Char(','));
    TDataModule1 dm(fresh->folder());
    ScriptedDialogs script;
    TfrmSetup dlg(&dm);
    // The dialog shows the host read from the shortened file and masks the password box.
    QCOMPARE(dlg.Edit1->text(), fields[1]);
    QCOMPARE(dlg.Edit4->echoMode(), QLineEdit::Password);
    if (orl::test::usingPostgres())
        dm.settings().port = port; // the port is not shown; a server on another port is set in the file
    dlg.Edit5->setText(QStringLiteral(".\\圖檔\\"));
    if (!orl::test::usingPostgres())
        dlg.Edit4->setText(QStringLiteral("secret")); // kept in the file as typed, unused by the file database
    dlg.btbtnCheckClick();
    // Any message at all means the save was refused; its text is printed on failure.
    QVERIFY2(script.shown().empty(), qPrintable(script.lastText()));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Builds the expected line: index 5 is the image folder typed into Edit5, 4 the typed
    // password, 7 the port only on Postgres, 8 the default temporary folder. Joined with a
    // trailing comma, these nine fields must equal the trimmed file.
    fields[5] = QStringLiteral(".\\圖檔\\");
    if (!orl::test::usingPostgres())
        fields[4] = QStringLiteral("secret");
    fields[7] = orl::test::usingPostgres() ? port : QString();
    fields[8] = QStringLiteral("\\temp\\");
    QCOMPARE(readFile(link).trimmed(), fields.mid(0, 9).join(QLatin1Char(',')) + QLatin1Char(','));
    // Even when the file keeps the typed password, neither rawLine nor the settings of the data
    // module carry it.
    QVERIFY(!dm.rawLine().contains(QStringLiteral("secret")));
    QVERIFY(dm.settings().password.isEmpty());
    // After an accepted save, CUSConnection1 is open and the sampleright table has rows.
    QVERIFY(TDataModule1::CUSConnection1().isOpen());
    QVERIFY(scalar(TDataModule1::CUSConnection1(), QStringLiteral("select count(*) from sampleright")).toInt() > 0);
}

void TestSetup::failedConnectionKeepsFile()
{
    ORL_FRESH_DB(fresh);
    SetupDialog f(*fresh);
    auto &[link, dm, script, dlg] = f;
    // A database folder below a plain file can't be created.
    dlg.ComboBox1->setCurrentIndex(dlg.ComboBox1->findText(QStringLiteral("SQLite")));
    dlg.Edit6->setText(link + QStringLiteral("/sub/"));
    // The connection fails, so the error message shows and link.txt stays as written. Edit6 keeps
    // the bad path so it can be corrected.
    dlg.btbtnCheckClick();
    QCOMPARE(script.lastText(), QStringLiteral("資料庫連結錯誤請重新輸入"));
    QCOMPARE(readFile(link), fresh->linkLine());
    QCOMPARE(dlg.Edit6->text(), link + QStringLiteral("/sub/"));
    // "離開" asks the program to end.
    dlg.BitBtn1Click();
    QVERIFY(dlg.leaveRequested());
}

// The first start of a new installation (its marker shipped in the program folder) makes the
// database and removes the marker.
void TestSetup::startupOpensAndCreatesDatabase()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("link.txt")),
              QStringLiteral("2,localhost,basedb,sa,x,.\\image\\,.\\database\\,"));
    writeFile(firstStartMarker(dir.path()), QString());
    TDataModule1 dm(dir.path());
    // FormCreate returns false on failure, and openError then gives the reason.
    QVERIFY2(dm.FormCreate(), qPrintable(dm.openError()));
    // The database file is field 2, basedb, with .db added, inside the folder named by field 6;
    // zipcode.db is made beside it and the marker is removed.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("database/basedb.db"))));
    QVERIFY(!QFile::exists(firstStartMarker(dir.path())));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("database/zipcode.db"))));
    // The password x from the file is not kept in the settings.
    QVERIFY(dm.settings().password.isEmpty());
    // With no temporary-folder field, the temp folder falls back to temp/ under the program
    // folder.
    QCOMPARE(dm.tempFolder(), QDir(dir.path()).filePath(QStringLiteral("temp")) + QLatin1Char('/'));
    QVERIFY(scalar(TDataModule1::ADOConnection1(), QStringLiteral("select count(*) from ZIPCODE")).isValid());
    QCOMPARE(scalar(TDataModule1::CUSConnection1(), QStringLiteral("select comp_name from company")).toString(),
             QStringLiteral("總公司"));
}

void TestSetup::startupNeverMakesAnotherDatabase_data()
{
    QTest::addColumn<QString>("folder"); // field 7
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<bool>("marker"); // the first-start marker is in the program folder
    QTest::newRow("own folder moved away") << ".\\database\\" << QStringList{} << false;
    QTest::newRow("own folder there, database gone") << ".\\database\\" << QStringList{"database"} << false;
    QTest::newRow("typo") << ".\\databse\\" << QStringList{} << false;
    QTest::newRow("another folder") << ".\\data2\\" << QStringList{"data2"} << false;
    QTest::newRow("first start, typo") << ".\\databse\\" << QStringList{} << true;
    QTest::newRow("first start, another folder") << ".\\data2\\" << QStringList{"data2"} << true;
}

// Only the very first start makes a database; otherwise a missing one is reported and the
// settings dialog follows, and nothing appears on disk.
void TestSetup::startupNeverMakesAnotherDatabase()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, present);
    QFETCH(bool, marker);
    QTemporaryDir dir;
    for (const QString &f : present)
        QVERIFY(QDir(dir.path()).mkpath(f));
    if (marker)
        writeFile(firstStartMarker(dir.path()), QString());
    writeFile(dir.filePath("link.txt"), "2,localhost,basedb,sa,,.\\image\\," + folder + ",,\\temp\\,");
    TDataModule1 dm(dir.path());
    QVERIFY(!dm.FormCreate());
    QVERIFY2(dm.openError().startsWith(QStringLiteral("找不到資料庫")), qPrintable(dm.openError()));
    QVERIFY2(dm.openError().contains("basedb.db"), qPrintable(dm.openError()));
    // No folder is added: the directory list equals present exactly, and each folder in it stays
    // empty.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), present);
    for (const QString &f : present)
        QVERIFY(QDir(dir.filePath(f)).isEmpty());
    // A failed start leaves the marker as it found it.
    QCOMPARE(QFile::exists(firstStartMarker(dir.path())), marker);
}

// An installation upgraded over one that already has its database: with the marker shipped
// again or without it, the start opens what is there and keeps every row.
void TestSetup::startupKeepsExistingDatabase_data()
{
    QTest::addColumn<bool>("marker");
    QTest::newRow("no marker") << false;
    QTest::newRow("marker shipped again") << true;
}

void TestSetup::startupKeepsExistingDatabase()
{
    QFETCH(bool, marker);
    QTemporaryDir dir;
    writeFile(dir.filePath("link.txt"), "2,localhost,basedb,sa,,.\\image\\,.\\database\\,,\\temp\\,");
    writeFile(firstStartMarker(dir.path()), QString());
    {
        // The first module exists only inside this block, so it is gone before the second start.
        // Its FormCreate makes the database and removes the marker, and the update leaves a title
        // to look for.
        TDataModule1 first(dir.path());
        QVERIFY2(first.FormCreate(), qPrintable(first.openError()));
        exec(TDataModule1::CUSConnection1(), "update company set comp_title = ?", {"舊資料"});
    }
    if (marker)
        writeFile(firstStartMarker(dir.path()), QString());
    TDataModule1 dm(dir.path());
    // Either way the second start opens the existing database, keeps the updated title and leaves
    // no marker behind.
    QVERIFY2(dm.FormCreate(), qPrintable(dm.openError()));
    QCOMPARE(scalar(TDataModule1::CUSConnection1(), "select comp_title from company").toString(),
             QStringLiteral("舊資料"));
    QVERIFY(!QFile::exists(firstStartMarker(dir.path())));
}

void TestSetup::startupRefusesTempFolder()
{
    QTemporaryDir dir;
    // The temporary-folder field names the database folder itself.
    writeFile(dir.filePath("link.txt"), "2,localhost,basedb,sa,,.\\image\\,.\\database\\,,.\\database\\,");
    writeFile(firstStartMarker(dir.path()), QString());
    TDataModule1 dm(dir.path());
    // The start still succeeds; tempWarning names the refused folder, and the temp folder falls
    // back to temp/ under the program folder.
    QVERIFY2(dm.FormCreate(), qPrintable(dm.openError()));
    QVERIFY(dm.tempWarning().contains(".\\database\\"));
    QCOMPARE(dm.tempFolder(), dir.filePath("temp") + "/");
}

// "確定" on an embedded database that isn't there: a folder that isn't either is a typo; in an
// existing folder the operator is asked, and only a yes makes the database. The postal codes
// follow the new folder.
void TestSetup::missingDatabaseMadeOnlyWhenConfirmed()
{
    ORL_FRESH_DB(fresh);
    SetupDialog f(*fresh);
    auto &[link, dm, script, dlg] = f;
    dlg.ComboBox1->setCurrentIndex(dlg.ComboBox1->findText(QStringLiteral("SQLite")));
    // First attempt: the folder does not exist, so exactly one message shows, the connection
    // error, and no question is asked.
    dlg.Edit6->setText(QStringLiteral(".\\新資料\\"));
    dlg.btbtnCheckClick();
    QCOMPARE(script.texts(), QStringList{"資料庫連結錯誤請重新輸入"});

    // Second attempt: the folder now exists. Clearing the script makes shown() hold only this
    // click's messages, and the No answer is queued before the dialog asks.
    QVERIFY(QDir(fresh->folder()).mkpath(QStringLiteral("新資料")));
    const QString file = QDir(fresh->folder()).filePath(QStringLiteral("新資料/basedb.db"));
    script.clear();
    script.answerNo();
    dlg.btbtnCheckClick();
    // Exactly one message, a question. No leaves no file, link.txt unchanged and the dialog
    // unaccepted.
    QCOMPARE(script.shown().size(), size_t(1));
    QCOMPARE(script.shown()[0].kind, ScriptedDialogs::Kind::Question);
    QVERIFY(script.lastText().startsWith(QStringLiteral("資料庫不存在, 是否建立新資料庫?")));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(readFile(link), fresh->linkLine());
    QCOMPARE(dlg.result(), 0);

    script.clear();
    // Third attempt: Yes makes basedb.db and rewrites link.txt with kind 2 and the new folder.
    // Both connections then point into that folder.
    script.answerYes();
    dlg.btbtnCheckClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(QFile::exists(file));
    QVERIFY(readFile(link).startsWith(QStringLiteral("2,")));
    QVERIFY(readFile(link).contains(QStringLiteral(".\\新資料\\")));
    QCOMPARE(TDataModule1::CUSConnection1().databaseName(), file);
    QCOMPARE(TDataModule1::ADOConnection1().databaseName(),
             QDir(fresh->folder()).filePath(QStringLiteral("新資料/zipcode.db")));
    QCOMPARE(scalar(TDataModule1::CUSConnection1(), QStringLiteral("select comp_name from company")).toString(),
             QStringLiteral("總公司"));
}

void TestSetup::dialogRefusesTempFolder()
{
    ORL_FRESH_DB(fresh);
    SetupDialog f(*fresh);
    auto &[link, dm, script, dlg] = f;
    // Edit7 starts with the temporary folder from the fresh line.
    QCOMPARE(dlg.Edit7->text(), QStringLiteral("\\temp\\"));
    dlg.Edit7->setText(QStringLiteral(".\\database\\"));
    // Naming the database folder as the temporary folder is refused before anything is written.
    dlg.btbtnCheckClick();
    QVERIFY(script.lastText().contains(QStringLiteral("不可作為暫存資料夾")));
    QCOMPARE(dlg.result(), 0);
    QCOMPARE(readFile(link), fresh->linkLine());
}

void TestSetup::startupWithoutLinkFileUsesDefaults()
{
    QTemporaryDir dir;
    TDataModule1 dm(dir.path());
    // The result of FormCreate is not checked; only the defaults are. linkError names link.txt,
    // the kind is 2 and the database folder is database/ under the program folder.
    dm.FormCreate();
    QVERIFY(dm.linkError().contains(QStringLiteral("link.txt")));
    QCOMPARE(dm.settings().kind, QStringLiteral("2"));
    QCOMPARE(dm.databaseFolder(), QDir(dir.path()).filePath(QStringLiteral("database")) + QLatin1Char('/'));
}

QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
