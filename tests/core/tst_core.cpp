/*
 * Qt Test cases for the core layer. They cover reading and writing the comma-separated link line
 * and link file, the SMS handoff list format, mapping stored folder paths below the program
 * folder, and the guard and cleanup for the temp folder. They then cover schema creation and
 * upgrade, SQL Server DDL, seeded reference rows, LIKE escaping and transactions. Data-driven
 * slots pair a _data slot, which builds rows with QTest::newRow, with a slot that reads them
 * through QFETCH or compares against a column with QTEST. Database cases start from ORL_FRESH_DB,
 * which supplies a database already at the current schema version, and use the scalar and exec
 * helpers to run SQL with bound values. File cases work inside a QTemporaryDir, so each case
 * starts from an empty folder.
 */
#include "core/datamodule.h"
#include "core/linksettings.h"
#include "core/migrations.h"
#include "core/programfolder.h"
#include "core/referencedata.h"
#include "core/schema.h"
#include "core/smshandoff.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "support/rows.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace orl;

// QtTest runs each private slot as one test. A slot with a matching _data slot runs once per data
// row.
class TestCore : public QObject
{
    Q_OBJECT

private slots:
    void linkLine_data();
    void linkLine();
    void linkFileRoundTrip();
    void linkFieldsWithCommasAndQuotes_data();
    void linkFieldsWithCommasAndQuotes();
    void randomLinkSettingsReadBack();
    void handoffValuesReadBack_data();
    void handoffValuesReadBack();
    void handoffListsWrittenBeforeQuoting_data();
    void handoffListsWrittenBeforeQuoting();
    void newDatabaseIsTheOperatorsAlone_data();
    void newDatabaseIsTheOperatorsAlone();
    void localFolder_data();
    void localFolder();
    void tempFolderGuard_data();
    void tempFolderGuard();
    void tempCleanupTouchesOnlyFilesOfTemp();

    void schemaHasEveryColumn();
    void upgradeFromVersionOne();
    void sqlServerDdl();
    void chineseTextRoundTrip();
    void naturalKeysAreUniquePerCompany();
    void referenceRows();
    void migrationIsIdempotent();
    void likePatternsAreEscaped();
    void transactionRollsBackUnlessCommitted();
};

// Each row holds a raw line and whether it parses. For valid lines it also holds the kind,
// hostWithPort, port, temp path and password expected from it.
void TestCore::linkLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("hostWithPort");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("temp");
    QTest::addColumn<QString>("password");

    // The field order, as the checks show, is kind, host, database, user, password, picture path,
    // database path, port and temp path. Port 1500 is appended to the host, so hostWithPort gives
    // srv,1500.
    QTest::newRow("nine fields") << "1,srv,db,sa,pw,.\\image\\,.\\database\\,1500,D:\\tmp\\," << true << "1"
                                 << "srv,1500"
                                 << "1500"
                                 << "D:\\tmp\\"
                                 << "pw";
    // hostWithPort leaves 1433, the usual SQL Server port, off the host, while port still reads
    // back as 1433.
    QTest::newRow("port 1433 not appended") << "1,srv,db,sa,pw,pic,.\\database\\,1433,x," << true << "1"
                                            << "srv"
                                            << "1433"
                                            << "x"
                                            << "pw";
    // Seven fields are enough. The missing port reads as empty and the missing temp path falls
    // back to \temp\.
    QTest::newRow("seven fields") << "2,h,d,u,,pic,.\\database\\," << true << "2"
                                  << "h"
                                  << ""
                                  << "\\temp\\"
                                  << "";
    QTest::newRow("empty port keeps temp in field 9") << "1,srv,db,sa,pw,pic,.\\db\\,,E:\\t\\," << true << "1"
                                                      << "srv"
                                                      << ""
                                                      << "E:\\t\\"
                                                      << "pw";
    QTest::newRow("empty temp is default") << "1,srv,db,sa,pw,pic,.\\db\\,99,," << true << "1"
                                           << "srv,99"
                                           << "99"
                                           << "\\temp\\"
                                           << "pw";
    QTest::newRow("missing final comma") << "2,h,d,u,p,pic,.\\database\\" << true << "2"
                                         << "h"
                                         << ""
                                         << "\\temp\\"
                                         << "p";
    QTest::newRow("chinese password") << "3,pg,會員,使用者,密碼一,pic,.\\database\\,5433,\\temp\\," << true << "3"
                                      << "pg,5433"
                                      << "5433"
                                      << "\\temp\\"
                                      << "密碼一";
    // Six fields are too few. The result then has no settings and carries a non-empty error.
    QTest::newRow("six fields") << "2,h,d,u,p,pic," << false << ""
                                << ""
                                << ""
                                << ""
                                << "";
    QTest::newRow("empty line") << "" << false << ""
                                << ""
                                << ""
                                << ""
                                << "";
}

// For valid rows, the parsed fields are compared by column name. The settings are then written
// back and parsed again, which checks that toLine is stable.
void TestCore::linkLine()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    const LinkReadResult r = parseLinkLine(line);
    QCOMPARE(r.settings.has_value(), valid);
    if (!valid) {
        QVERIFY(!r.error.isEmpty());
        return;
    }
    QTEST(r.settings->kind, "kind");
    QTEST(r.settings->hostWithPort(), "hostWithPort");
    QTEST(r.settings->port, "port");
    QTEST(r.settings->tempPath, "temp");
    QTEST(r.settings->password, "password");
    // Writing always gives all nine fields, each terminated by a comma.
    const QString written = r.settings->toLine();
    // Even the seven-field row and the row without a final comma come out with exactly nine
    // commas.
    QCOMPARE(written.count(QLatin1Char(',')), 9);
    QVERIFY(written.endsWith(QLatin1Char(',')));
    // Parsing the written line and writing it again must give the same text, so saving twice never
    // changes the file.
    QCOMPARE(parseLinkLine(written).settings->toLine(), written);
    // Only rows whose password is pw can fail this check. For those rows, the masked line must not
    // show the password between its commas.
    QVERIFY(!r.settings->maskedLine().contains(QStringLiteral(",pw,")));
}

// Writes settings that hold Chinese host, database and password values, then checks the raw UTF-8
// text of the file and reads it back. A missing file must give an error that names that file.
void TestCore::linkFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("link.txt"));
    LinkSettings s =
        *parseLinkLine(QStringLiteral("1,主機,資料庫,sa,秘密,.\\image\\,.\\database\\,,\\temp\\,")).settings;
    QString error;
    QVERIFY(writeLinkFile(path, s, &error));
    // Group and others must have no read permission on the file, because the line holds the
    // database password.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()).trimmed(),
             QStringLiteral("1,主機,資料庫,sa,秘密,.\\image\\,.\\database\\,,\\temp\\,"));
    const LinkReadResult back = readLinkFile(path);
    QVERIFY(back.settings);
    QCOMPARE(back.settings->host, QStringLiteral("主機"));

    const LinkReadResult missing = readLinkFile(dir.filePath(QStringLiteral("none.txt")));
    QVERIFY(!missing.settings);
    QVERIFY(missing.error.contains(QStringLiteral("none.txt")));
}

// A field holding a comma or a quote is double-quoted, with any quote inside it doubled. Older
// lines with stray quotes must still parse as plain text. The picture column shows that no field
// has moved.
void TestCore::linkFieldsWithCommasAndQuotes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("picture"); // the field after it: nothing has moved
    QTest::newRow("quoted comma") << R"(3,h,d,u,"a,b",pic,.\db\,5432,\temp\,)"
                                  << "a,b"
                                  << "pic";
    // Inside quotes a doubled quote stands for one quote, so """x"",y" reads as "x",y.
    QTest::newRow("quoted doubled quote") << R"(3,h,d,u,"""x"",y",pic,.\db\,,,)"
                                          << R"("x",y)"
                                          << "pic";
    // A quoted last field that holds a comma is still one field, so the earlier fields keep their
    // positions.
    QTest::newRow("quoted at the end") << R"(3,h,d,u,p,pic,.\db\,,"a,b")"
                                       << "p"
                                       << "pic";
    // Lines written before fields were quoted read as they always did.
    QTest::newRow("old quote inside") << R"(1,h,d,u,pa"ss,pic,.\db\,,,)"
                                      << R"(pa"ss)"
                                      << "pic";
    // A leading quote with no closing quote before the next comma is taken as a literal character,
    // not as the start of a quoted field.
    QTest::newRow("old leading quote") << R"(1,h,d,u,"pw,pic,.\db\,,,)"
                                       << R"("pw)"
                                       << "pic";
    // A closed quote followed by more text is read literally as well, with the quotes kept.
    QTest::newRow("old quote then text") << R"(1,h,d,u,"x"y,pic,.\db\,,,)"
                                         << R"("x"y)"
                                         << "pic";
}

void TestCore::linkFieldsWithCommasAndQuotes()
{
    QFETCH(QString, line);
    const LinkReadResult r = parseLinkLine(line);
    QVERIFY2(r.settings, qPrintable(r.error));
    QTEST(r.settings->password, "password");
    QTEST(r.settings->picturePath, "picture");
    QCOMPARE(r.settings->databasePath, QString(".\\db\\"));
}

// Settings with commas, quotes and spaces anywhere are written so that they read back the same;
// a line break is refused, since the file is read by its first line.
void TestCore::randomLinkSettingsReadBack()
{
    // A fixed seed makes the 2000 cases the same on every run, so a failure can be reproduced.
    QRandomGenerator random(20261214);
    // The alphabet holds the characters that stress the format: comma, double quote, apostrophe,
    // space, a CJK character, backslash, dot, colon, semicolon and equals.
    const QString alphabet = QStringLiteral(",\"' a密\\.:;=");
    // Builds a field of 0 to 5 random characters from the alphabet, so empty fields occur as well.
    auto field = [&] {
        QString f;
        for (int n = random.bounded(6); n > 0; --n)
            f += alphabet.at(random.bounded(int(alphabet.size())));
        return f;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("link.txt");
    for (int i = 0; i < 2000; ++i) {
        LinkSettings s;
        // Kind is 1, 2 or 3, and port is any value from 0 to 65535.
        s.kind = QString::number(1 + random.bounded(3));
        for (QString *f : {&s.host, &s.database, &s.user, &s.password, &s.picturePath, &s.databasePath})
            *f = field();
        s.port = QString::number(random.bounded(65536));
        s.tempPath = "t" + field();
        // Every twentieth through the file, the rest through the line alone.
        QString error;
        if (i % 20 == 0)
            QVERIFY2(writeLinkFile(path, s, &error), qPrintable(error));
        const LinkReadResult back = i % 20 == 0 ? readLinkFile(path) : parseLinkLine(s.toLine());
        QVERIFY2(back.settings, qPrintable(s.toLine()));
        // Comparing the written lines checks every field at once. Password and temp path are then
        // compared as values too.
        QCOMPARE(back.settings->toLine(), s.toLine());
        QCOMPARE(back.settings->password, s.password);
        QCOMPARE(back.settings->tempPath, s.tempPath);
    }
    // A default LinkSettings whose password holds a line feed must make writeLinkFile return false
    // with this error text.
    LinkSettings broken;
    broken.password = "a\nb";
    QString error;
    QVERIFY(!writeLinkFile(path, broken, &error));
    QCOMPARE(error, QString("連線設定不能含有換行字元。"));
}

void TestCore::handoffValuesReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("line"); // as written, in the code page of the list
    // Each recipient is written as name, mobile and text, each followed by a comma, and the line
    // ends in CR LF. A plain value is written bare.
    QTest::newRow("plain") << "Amy"
                           << "" << QByteArray("Amy,0912,\r\n");
    // A comma inside the name or the text puts that field in double quotes.
    QTest::newRow("comma") << "Lin, Amy"
                           << "a,b" << QByteArray("\"Lin, Amy\",0912,\"a,b\",\r\n");
    QTest::newRow("line feed") << "Amy"
                               << "line 1\nline 2" << QByteArray("Amy,0912,\"line 1\nline 2\",\r\n");
    QTest::newRow("CR LF") << "Amy"
                           << "a\r\nb\r" << QByteArray("Amy,0912,\"a\r\nb\r\",\r\n");
    // A field containing an apostrophe goes in double quotes. Each double quote inside it closes
    // the quoted run, is written as '"' in apostrophes, and the run reopens when more text
    // follows.
    QTest::newRow("quotes") << "O'Brien"
                            << "say \"hi\"" << QByteArray("\"O'Brien\",0912,\"say \"'\"'\"hi\"'\"',\r\n");
    // A lone double quote is written inside apostrophes. A text made of two apostrophes is written
    // inside double quotes.
    QTest::newRow("only a quote") << "\""
                                  << "''" << QByteArray("'\"',0912,\"''\",\r\n");
    // The expected bytes are compared byte for byte in the list's code page. The comma and the
    // final line feed in the text keep that field quoted.
    QTest::newRow("chinese") << "王小明"
                             << "明天,上課\n"
                             << QByteArray("\xA4\xFD\xA4p\xA9\xFA,0912,\"\xA9\xFA\xA4\xD1,\xA4W\xBD\xD2\n\",\r\n");
}

// What the member windows hand over reads back the same in the wizard, whatever the values hold;
// the next recipient stays where it was.
void TestCore::handoffValuesReadBack()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QByteArray, line);
    // A second recipient follows every case, so quoting that runs past the end of its line would
    // corrupt that entry and show up.
    const QList<HandoffEntry> entries{{name, "0912", text}, {"next", "0933", "x"}};
    const QByteArray bytes = handoffBytes(entries);
    // The second recipient needs no quoting, so its line is plain, with a comma after each field
    // and a CR LF at the end.
    QCOMPARE(bytes, line + "next,0933,x,\r\n");
    const QList<HandoffEntry> back = parseHandoff(bytes);
    QCOMPARE(back.size(), 2);
    // A recipient without a mobile number is not written: its text would be read as the number.
    QCOMPARE(handoffBytes({{name, "", "0988"}, entries[1]}), QByteArray("next,0933,x,\r\n"));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(back[i].name, entries[i].name);
        QCOMPARE(back[i].mobile, entries[i].mobile);
        QCOMPARE(back[i].text, entries[i].text);
    }
}

// Lists written before quoting existed, with bare fields and sometimes LF-only endings, must still
// parse.
void TestCore::handoffListsWrittenBeforeQuoting_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected"); // name|mobile|text per recipient
    // A line that ends right after the mobile's comma gives an empty text.
    QTest::newRow("two fields") << QByteArray("A,0911,\r\nB,0922,hi,\r\n") << QStringList{"A|0911|", "B|0922|hi"};
    // An apostrophe left open swallows the rest of its line only, as it always did.
    QTest::newRow("open apostrophe") << QByteArray("O'Brien,0911,\r\nB,0922,\r\nC'x,0933,\r\n")
                                     << QStringList{"B|0922|"};
    // LF-only line endings split recipients the same way CR LF does.
    QTest::newRow("LF only") << QByteArray("A,0911,\nB,0922,\n") << QStringList{"A|0911|", "B|0922|"};
}

// Flattens each entry to name|mobile|text, so a whole list compares in one QTEST.
void TestCore::handoffListsWrittenBeforeQuoting()
{
    QFETCH(QByteArray, bytes);
    QStringList got;
    for (const HandoffEntry &e : parseHandoff(bytes))
        got << e.name + '|' + e.mobile + '|' + e.text;
    QTEST(got, "expected");
}

// Expected modes are Unix octal: 0700 for the folders made for the database and 0600 for its
// files. The program folder is set to 0755 beforehand and must be left that way.
void TestCore::newDatabaseIsTheOperatorsAlone_data()
{
    QTest::addColumn<QString>("path"); // below the program folder
    QTest::addColumn<int>("mode");
    QTest::newRow("database folder") << "data" << 0700;
    QTest::newRow("folder below it") << "data/main" << 0700;
    QTest::newRow("database file") << "data/main/basedb.db" << 0600;
    QTest::newRow("journal while writing") << "data/main/basedb.db-journal" << 0600;
    QTest::newRow("program folder kept as it was") << "" << 0755;
}

// The embedded database, made at a first start, is readable by its operator only: the folders
// made for it, the file and the journal SQLite keeps beside it while it writes.
void TestCore::newDatabaseIsTheOperatorsAlone()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    QTemporaryDir program;
    // Qt permission flags keep owner, user, group and other in separate hex digits. 0x7755
    // therefore gives owner and user rwx, and group and other r-x.
    QVERIFY(QFile::setPermissions(program.path(), QFileDevice::Permissions(0x7755)));
    LinkSettings s = *parseLinkLine(QStringLiteral("2,,,,,.\\image\\,.\\data\\main\\,,,")).settings;
    QString error;
    // Opens connection private with basedb.db in the database folder. Any failure text is shown in
    // the test output.
    QVERIFY2(openConnection("private", s, program.path(), &error, "basedb.db", true), qPrintable(error));
    {
        QSqlDatabase db = QSqlDatabase::database("private");
        // The rows are written inside an open transaction, so that SQLite's journal file exists
        // while its mode is checked.
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        QVERIFY(q.exec("create table t (a text)"));
        QVERIFY(q.exec("insert into t values ('A123456789')"));
        QFileInfo info(QDir(program.path()).filePath(path));
        QVERIFY2(info.exists(), qPrintable(info.filePath()));
        // Keeps the four Qt permission digits. For example, 0x7755 & 0x7777 stays 0x7755.
        const int unixMode = int(info.permissions()) & 0x7777;
        const auto digit = [](int qtBits, int shift) { return ((qtBits >> shift) & 0x7); };
        // Takes the owner digit (shift 12), the group digit (shift 4) and the other digit (shift
        // 0), skipping the user digit, and rebuilds an octal mode. For 0x7755 that is 7*0100 +
        // 5*010 + 5, which is 0755.
        QCOMPARE(digit(unixMode, 12) * 0100 + digit(unixMode, 4) * 010 + digit(unixMode, 0), mode);
        QVERIFY(db.commit());
        db.close();
    }
    // removeDatabase runs after the block, once no QSqlDatabase handle for the connection is left
    // alive, as Qt requires.
    QSqlDatabase::removeDatabase("private");
}

// Stored paths use Windows separators. localFolder maps them below the given program folder, with
// forward slashes and always a trailing slash.
void TestCore::localFolder_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dot relative") << ".\\database\\"
                                  << "/prog/database/";
    // A path rooted at the drive is still placed below the program folder, not at the file system
    // root.
    QTest::newRow("drive rooted") << "\\temp\\"
                                  << "/prog/temp/";
    QTest::newRow("no trailing separator") << "data"
                                           << "/prog/data/";
    // An absolute Unix path is kept unchanged.
    QTest::newRow("absolute unix") << "/var/lib/orl/"
                                   << "/var/lib/orl/";
    // An empty stored path means the program folder itself.
    QTest::newRow("empty") << ""
                           << "/prog/";
}

void TestCore::localFolder()
{
    QFETCH(QString, stored);
    QTEST(orl::localFolder(stored, QStringLiteral("/prog")), "expected");
}

// Each row holds the temp path and database path as written in link.txt. Refused means
// tempFolderRefusal returns a non-empty message.
void TestCore::tempFolderGuard_data()
{
    QTest::addColumn<QString>("temp");     // field 9
    QTest::addColumn<QString>("database"); // field 7
    QTest::addColumn<bool>("refused");
    const QString db = ".\\database\\";
    QTest::newRow("default") << "\\temp\\" << db << false;
    QTest::newRow("below temp") << ".\\temp\\exports\\" << db << false;
    QTest::newRow("elsewhere") << "/var/tmp/orlenta/" << db << false;
    // A folder below the database folder is accepted, while the database folder itself is refused.
    QTest::newRow("below the database") << ".\\database\\exports\\" << db << false;
    QTest::newRow("the database folder") << db << db << true;
    // A different spelling of the same database folder is still refused.
    QTest::newRow("the database folder, other spelling") << "database" << db << true;
    QTest::newRow("pictures") << ".\\image\\" << db << true;
    QTest::newRow("templates") << ".\\rep\\" << db << true;
    QTest::newRow("login picture") << ".\\pic\\" << db << true;
    QTest::newRow("manual") << ".\\teach\\" << db << true;
    QTest::newRow("the program folder") << ".\\" << db << true;
    QTest::newRow("drive root") << "\\" << db << true;
    QTest::newRow("file system root") << "/" << db << true;
    // A temp folder that contains the database folder is refused, even when both lie outside the
    // program folder.
    QTest::newRow("holds a database elsewhere") << "@/srv/"
                                                << "@/srv/orl/db/" << true;
    // exports is made a link to the database folder below, so this path is refused even though its
    // name differs.
    QTest::newRow("a link to the database folder") << ".\\exports\\" << db << true;
}

// The temporary folder of link.txt is refused when emptying it could reach the database or the
// program's own files; '@' stands for a folder outside the program folder.
void TestCore::tempFolderGuard()
{
    QFETCH(QString, temp);
    QFETCH(QString, database);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString program = dir.filePath("program");
    for (const char *folder : {"database", "image", "temp"})
        QVERIFY(QDir().mkpath(program + "/" + folder));
    QVERIFY(QFile::link(program + "/database", program + "/exports"));
    LinkSettings s = *parseLinkLine("2,,,,,.\\image\\,.\\database\\,,,").settings;
    // @ is replaced by a folder inside the temporary directory but outside the program folder.
    // That folder is never created.
    s.tempPath = QString(temp).replace("@", dir.filePath("outside"));
    s.databasePath = QString(database).replace("@", dir.filePath("outside"));
    const QString refusal = tempFolderRefusal(s, program);
    QCOMPARE(!refusal.isEmpty(), refused);
    // The refusal must name the temp path as it stands in the settings, after @ has been replaced.
    if (refused)
        QVERIFY(refusal.contains(s.tempPath));
}

// Leaving empties the program's own temp folder of its files, and nothing else.
void TestCore::tempCleanupTouchesOnlyFilesOfTemp()
{
    QTemporaryDir dir;
    const QDir program(dir.path());
    for (const char *folder : {"database", "temp/sub"})
        QVERIFY(program.mkpath(folder));
    auto touch = [&](const QString &name) {
        QFile f(program.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    };
    // Files directly in temp, including a hidden one, are meant to go. The file in temp/sub, the
    // database and link.txt are meant to stay.
    for (const char *name : {"database/basedb.db", "temp/a.xlsx", "temp/.hidden", "temp/sub/keep.csv", "link.txt"})
        touch(name);
    // A link inside temp points at the database file. The link stays in temp and the database file
    // it points to must survive.
    QVERIFY(QFile::link(program.filePath("database/basedb.db"), program.filePath("temp/db-link")));
    emptyProgramTempFolder(dir.path());
    // Only db-link and sub remain, so a.xlsx and .hidden were removed while the subfolder and the
    // link were kept.
    QCOMPARE(
        QDir(program.filePath("temp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
        (QStringList{"db-link", "sub"}));
    for (const char *kept : {"database/basedb.db", "temp/sub/keep.csv", "link.txt"})
        QVERIFY2(QFile::exists(program.filePath(kept)), kept);

    // A temp folder that is a link is not followed.
    QVERIFY(QDir(program.filePath("temp")).removeRecursively());
    // temp is replaced by a link to the database folder. Emptying must not reach basedb.db through
    // that link.
    QVERIFY(QFile::link(program.filePath("database"), program.filePath("temp")));
    emptyProgramTempFolder(dir.path());
    QVERIFY(QFile::exists(program.filePath("database/basedb.db")));
}

// For every table definition, checks the built table: rid comes first, then the defined columns in
// order, with names compared ignoring case.
void TestCore::schemaHasEveryColumn()
{
    ORL_FRESH_DB(fresh);
    const QSqlDatabase db = fresh->db();
    for (const TableDef &t : membershipTables()) {
        // PostgreSQL folds unquoted identifiers to lower case, so the table is looked up by its
        // lower-cased name there.
        const QSqlRecord rec = db.record(dialectOf(db) == Dialect::PostgreSQL ? t.name.toLower() : t.name);
        QVERIFY2(!rec.isEmpty(), qPrintable(t.name));
        // The count is one more than the definition because the row id column comes ahead of the
        // defined columns.
        QCOMPARE(rec.count(), int(t.columns.size()) + 1);
        QCOMPARE(rec.fieldName(0), QLatin1String(kRowIdColumn));
        for (size_t i = 0; i < t.columns.size(); ++i)
            QVERIFY2(rec.fieldName(int(i) + 1).compare(t.columns[i].name, Qt::CaseInsensitive) == 0,
                     qPrintable(t.name + QLatin1Char('.') + t.columns[i].name));
    }
    QCOMPARE(storedSchemaVersion(db), currentSchemaVersion());
    // Spot checks on the definitions: custom has cus_bank3, and account.user_pas is 255 wide.
    QVERIFY(findTable(QStringLiteral("custom"))->column(QStringLiteral("cus_bank3")));
    QCOMPARE(findTable(QStringLiteral("account"))->column(QStringLiteral("user_pas"))->width, 255);
}

// Rewinds a new database to schema version 1, stores rows in the old shape, and checks that
// ensureSchema brings it to the current version without losing or repeating data.
void TestCore::upgradeFromVersionOne()
{
    ORL_FRESH_DB(fresh);
    const QSqlDatabase db = fresh->db();
    // Whether an index exists is looked up in each dialect's catalogue: pg_indexes on PostgreSQL,
    // sqlite_master otherwise.
    const QString sql = dialectOf(db) == Dialect::PostgreSQL
                            ? QStringLiteral("select count(*) from pg_indexes where indexname = ?")
                            : QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = ?");
    const TableDef &lines = *findTable(QStringLiteral("stock_item"));
    // Finds the stock_item index on comp, item_no and stock_date, which the definition marks as
    // added in version 2.
    const auto added = std::find_if(lines.indexes.begin(), lines.indexes.end(), [](const IndexDef &i) {
        return i.columns == QStringList{"comp", "item_no", "stock_date"};
    });
    QVERIFY(added != lines.indexes.end());
    QCOMPARE(added->since, 2);
    // Index names are ix_<table>_<n>, where n is the index's position in the table's list counted
    // from 1. The third index would be ix_stock_item_3.
    const QVariantList name{QStringLiteral("ix_stock_item_%1").arg(added - lines.indexes.begin() + 1)};
    // A new database has it from the start.
    QCOMPARE(scalar(db, sql, name).toInt(), 1);

    // A database of version 1 is the same schema without what later versions added: their indexes,
    // unique keys and columns. The upgrade adds them and keeps the rows.
    orl::test::rewindSchema(db, 1);
    QCOMPARE(scalar(db, sql, name).toInt(), 0);
    // An activity participant of version 1 kept the way of taking part in class_type.
    exec(db, QStringLiteral("insert into class_m (comp, class_no, class_type) values ('總公司', 'A1', '活動')"));
    exec(db, QStringLiteral("insert into student_class (comp, class_no, class_userno, class_type) "
                            "values ('總公司', 'A1', 'M1', '自行前往')"));
    exec(db, QStringLiteral("insert into stock_item (comp, item_no, stock_num) values (?, ?, ?)"), {"總公司", "P1", 5});
    QCOMPARE(storedSchemaVersion(db), 1);
    // The same call builds a new database. Given version 1 it must upgrade in place, which the
    // kept stock row shows.
    ensureSchema(db, SchemaSet::Membership);
    QCOMPARE(storedSchemaVersion(db), currentSchemaVersion());
    QCOMPARE(scalar(db, sql, name).toInt(), 1);
    QCOMPARE(scalar(db, QStringLiteral("select sum(stock_num) from stock_item")).toInt(), 5);
    // After the upgrade, the participant's old class_type value sits in class_way, and class_type
    // holds the course's 活動.
    QCOMPARE(orl::test::stored(db, QStringLiteral("select class_type, class_way from student_class")),
             QStringList{QStringLiteral("活動|自行前往")});
    // The reference rows of version 1 are not written twice.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from company")).toInt(), 1);
}

// Builds the cushis DDL for SQL Server without a database. rid becomes an identity primary key,
// sized text becomes nvarchar of that size, the memo becomes nvarchar(max), and the index follows
// ix_<table>_<n>.
void TestCore::sqlServerDdl()
{
    const QStringList ddl = createTableStatements(*findTable(QStringLiteral("cushis")), Dialect::SQLServer);
    QVERIFY(ddl.first().startsWith(QStringLiteral("create table cushis (rid int identity(1,1) primary key, "
                                                  "his_date nvarchar(50)")));
    QVERIFY(ddl.first().contains(QStringLiteral("his_memo1 nvarchar(max)")));
    QVERIFY(ddl.contains(QStringLiteral("create index ix_cushis_1 on cushis (comp, cus_no)")));
}

// Stores and reads back CJK text, with the address exactly at its column width and a memo far
// longer.
void TestCore::chineseTextRoundTrip()
{
    ORL_FRESH_DB(fresh);
    const QSqlDatabase db = fresh->db();
    const QString name = QStringLiteral("陳美麗");
    const QString address = QString(50, QChar(0x81FA)); // 50 characters fill a text(50) column
    // The memo runs past 300 characters, well beyond the 50 allowed for the address.
    const QString memo = QStringLiteral("備註：週三下午來電，詢問課程「書法班」的費用。") + QString(300, QChar(0x6F22));
    exec(db, QStringLiteral("insert into custom (comp, cus_no, cus_name, cus_add, cus_mono) values (?, ?, ?, ?, ?)"),
         {QStringLiteral("總公司"), QStringLiteral("M001"), name, address, memo});
    QSqlQuery q =
        exec(db, QStringLiteral("select cus_name, cus_add, cus_mono from custom where comp = ? and cus_no = ?"),
             {QStringLiteral("總公司"), QStringLiteral("M001")});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), name);
    QCOMPARE(q.value(1).toString(), address);
    QCOMPARE(q.value(2).toString(), memo);
    // Text comparison of stored dates is chronological.
    exec(db, QStringLiteral("insert into cushis (comp, cus_no, his_date) values (?, ?, ?), (?, ?, ?)"),
         {QStringLiteral("總公司"), QStringLiteral("M001"), QStringLiteral("2024/10/02"), QStringLiteral("總公司"),
          QStringLiteral("M001"), QStringLiteral("2024/09/30")});
    // Dates are stored as zero-padded yyyy/MM/dd text, so max picks 2024/10/02 over 2024/09/30 by
    // plain string order.
    QCOMPARE(scalar(db, QStringLiteral("select max(his_date) from cushis")).toString(), QStringLiteral("2024/10/02"));
}

// Members are unique per company on comp and cus_no. The same number in another company is
// accepted, while a repeat within one company raises a unique violation.
void TestCore::naturalKeysAreUniquePerCompany()
{
    ORL_FRESH_DB(fresh);
    const QSqlDatabase db = fresh->db();
    const QString sql = QStringLiteral("insert into custom (comp, cus_no, cus_name) values (?, ?, ?)");
    exec(db, sql, {QStringLiteral("甲公司"), QStringLiteral("001"), QStringLiteral("王")});
    exec(db, sql, {QStringLiteral("乙公司"), QStringLiteral("001"), QStringLiteral("李")});
    // exec throws DbError when the statement fails, so reaching QFAIL means the duplicate was
    // stored.
    try {
        exec(db, sql, {QStringLiteral("甲公司"), QStringLiteral("001"), QStringLiteral("張")});
        QFAIL("a second member 001 in one company was accepted");
    } catch (const DbError &e) {
        QVERIFY2(e.isUniqueViolation(), qPrintable(e.message()));
    }
    // Products are shared by all companies: one number, one row.
    exec(db, QStringLiteral("insert into item (item_no) values (?)"), {QStringLiteral("4710000000001")});
    // item has no comp column in this insert, so a second row with the same item_no must fail on
    // its own.
    QVERIFY_THROWS_EXCEPTION(
        DbError, exec(db, QStringLiteral("insert into item (item_no) values (?)"), {QStringLiteral("4710000000001")}));
}

// Checks the rows a new database is seeded with.
void TestCore::referenceRows()
{
    ORL_FRESH_DB(fresh);
    const QSqlDatabase db = fresh->db();
    // sampleright holds one row for each entry returned by moduleEntries.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from sampleright")).toInt(), int(moduleEntries().size()));
    QCOMPARE(scalar(db, QStringLiteral("select u_progname from sampleright where form_name = ? and u_prog = ?"),
                    {QStringLiteral("acctlist2"), QStringLiteral("F02")})
                 .toString(),
             QStringLiteral("會費收款"));
    // The first company can be logged into by admin, who may administer users and companies.
    const QString comp = initialCompanyName();
    QCOMPARE(
        scalar(db, QStringLiteral("select count(*) from account where comp = ? and user_no = 'admin'"), {comp}).toInt(),
        1);
    QCOMPARE(
        scalar(db,
               QStringLiteral("select u_add from acctright where comp = ? and user_no = 'admin' and u_prog = 'A02'"),
               {comp})
            .toString(),
        QStringLiteral("Y"));
    // No account right row uses program code 000.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from acctright where u_prog = '000'")).toInt(), 0);
    QCOMPARE(scalar(db, QStringLiteral("select store_no from store where comp = ?"), {comp}).toString(),
             QStringLiteral("總倉"));
}

// Running ensureSchema again on a current database adds no second version row and no second
// company.
void TestCore::migrationIsIdempotent()
{
    ORL_FRESH_DB(fresh);
    const QSqlDatabase db = fresh->db();
    ensureSchema(db, SchemaSet::Membership);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from schema_version")).toInt(), 1);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from company")).toInt(), 1);
}

// likeContains and likeStartsWith escape the LIKE special characters so they match literally.
// kLikeEscape appended to the statement supplies the escape clause.
void TestCore::likePatternsAreEscaped()
{
    ORL_FRESH_DB(fresh);
    const QSqlDatabase db = fresh->db();
    const QString ins = QStringLiteral("insert into catlog (comp, cat_type, cat_name) values ('c', 'ot', ?)");
    for (const char *name : {"100%", "1000", "a_b", "axb", "c\\d", "[x]", "x"})
        exec(db, ins, {QString::fromLatin1(name)});
    const QString sql =
        QStringLiteral("select count(*) from catlog where cat_name like ?") + QLatin1String(kLikeEscape);
    // Unescaped, the pattern would match any name containing 0, which is both 100% and 1000.
    // Escaped, only 100% counts.
    QCOMPARE(scalar(db, sql, {likeContains(QStringLiteral("0%"))}).toInt(), 1);
    // An unescaped _ would match every non-empty name. Escaped, only a_b has a real underscore.
    QCOMPARE(scalar(db, sql, {likeContains(QStringLiteral("_"))}).toInt(), 1);
    // A backslash in the search text is matched as itself, and only c\d contains one.
    QCOMPARE(scalar(db, sql, {likeContains(QStringLiteral("\\"))}).toInt(), 1);
    // [ is kept literal, because some dialects, SQL Server among them, read [ as the start of a
    // character class. Only [x] starts with [x.
    QCOMPARE(scalar(db, sql, {likeStartsWith(QStringLiteral("[x"))}).toInt(), 1);
    // A prefix with no special characters matches both 100% and 1000.
    QCOMPARE(scalar(db, sql, {likeStartsWith(QStringLiteral("1"))}).toInt(), 2);
}

// TransactionGuard rolls back when it is destroyed without commit(), so only store B remains.
void TestCore::transactionRollsBackUnlessCommitted()
{
    ORL_FRESH_DB(fresh);
    const QSqlDatabase db = fresh->db();
    const QString ins = QStringLiteral("insert into store (store_no, comp) values (?, 'c')");
    {
        TransactionGuard guard(db);
        exec(db, ins, {QStringLiteral("A")});
    }
    {
        TransactionGuard guard(db);
        exec(db, ins, {QStringLiteral("B")});
        guard.commit();
    }
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from store where comp = 'c'")).toInt(), 1);
    QCOMPARE(scalar(db, QStringLiteral("select store_no from store where comp = 'c'")).toString(), QStringLiteral("B"));
}

// QTEST_GUILESS_MAIN supplies main without a GUI application. The moc include provides the slot
// metadata for a class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
