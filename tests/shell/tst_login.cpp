/*
 * Tests cover password hashing and verification, the LoginLogic checks behind the login dialog,
 * the service login that settings can turn on, and the TTlogin dialog itself. Each case builds a
 * fresh database, often adds two companies sharing the user number amy through addOperators, and
 * gives the logic a QSettings INI file in the test folder, where it remembers the last company,
 * user and store. ScriptedDialogs records messages and supplies input answers, so a case checks
 * the outcome, the texts shown, the session fields and what was written back to the database and
 * the settings. init clears the shared session before each case.
 */
#include "core/password.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "shell/loginlogic.h"
#include "shell/tlogin.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QtTest>

using namespace orl;

using Outcome = LoginLogic::Outcome;
// Registered so Outcome can be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(LoginLogic::Outcome)

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void passwordHashes();
    void checks_data();
    void checks();
    void serviceLogin_data();
    void serviceLoginFromPrintedLine();
    void serviceLogin();
    void legacyPasswordIsUpgraded();
    void emptyPasswordMustBeSet();
    void emptyPasswordNotSetKeepsDialogOpen();
    void listsFollowTheCompany();
    void dialogPrefillsAndLogsIn();
    void dialogWithoutPicture();
    void firstCompany();

private:
    // Two companies: "總公司" (a fresh database's) and "分公司", with the user number "amy" in both.
    static void addOperators(const QSqlDatabase &db);
    // Reads comp_no by company name. checks expects it to move on counted attempts: the branch's 7
    // becomes 8 after an attempt there, and the head office reads 2 after a counted attempt
    // against it.
    static QString compNo(const QSqlDatabase &db, const QString &company)
    {
        return scalar(db, QStringLiteral("select comp_no from company where comp_name = ?"), {company}).toString();
    }
    // Reads the raw user_pas value, hash or plain text, of one user in one company.
    static QString storedPassword(const QSqlDatabase &db, const QString &company, const QString &user)
    {
        return scalar(db, QStringLiteral("select user_pas from account where comp = ? and user_no = ?"),
                      {company, user})
            .toString();
    }
};

void TestLogin::init()
{
    session() = Session();
}

void TestLogin::addOperators(const QSqlDatabase &db)
{
    const QString head = QStringLiteral("總公司");
    const QString branch = QStringLiteral("分公司");
    // The branch starts at comp_no 7, so an attempt there shows as 8.
    exec(db, QStringLiteral("insert into company (comp_name, comp_no) values (?, ?)"), {branch, QStringLiteral("7")});
    exec(db, QStringLiteral("insert into store (store_no, comp) values (?, ?)"), {QStringLiteral("北倉"), branch});
    // listsFollowTheCompany expects two stores for the head office after this insert, and only 北倉
    // for the branch.
    exec(db, QStringLiteral("insert into store (store_no, comp) values (?, ?)"), {QStringLiteral("東倉"), head});
    // The display name Dora sorts after Alice and Carol, which fixes the expected user order.
    exec(db, QStringLiteral("update account set user_name = ? where user_no = 'admin'"), {QStringLiteral("Dora")});
    const QString insert =
        QStringLiteral("insert into account (user_no, user_name, user_pas, comp) values (?, ?, ?, ?)");
    // amy has a hashed password in each company, pw1 and pw2; bob keeps the plain text "plain" for
    // the upgrade path.
    exec(db, insert, {QStringLiteral("amy"), QStringLiteral("Carol"), hashPassword(QStringLiteral("pw1")), head});
    exec(db, insert, {QStringLiteral("bob"), QStringLiteral("Alice"), QStringLiteral("plain"), head});
    exec(db, insert, {QStringLiteral("amy"), QStringLiteral("Amy2"), hashPassword(QStringLiteral("pw2")), branch});
}

void TestLogin::passwordHashes()
{
    const QString a = hashPassword(QStringLiteral("密碼 one"));
    const QString b = hashPassword(QStringLiteral("密碼 one"));
    // Hashes are argon2id encoded strings that fit a 255-character column.
    QVERIFY(a.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(a != b); // salted
    QVERIFY(a.size() <= 255);
    QVERIFY(isPasswordHash(a));
    QVERIFY(verifyPassword(a, QStringLiteral("密碼 one")).ok);
    QVERIFY(!verifyPassword(a, QStringLiteral("密碼 One")).ok);
    QVERIFY(!verifyPassword(a, QString()).ok);
    QVERIFY(!verifyPassword(a, a).ok); // the hash itself is not a password

    // A stored value that is not a hash is compared as plain text, case-sensitively, and a match
    // asks for an upgrade.
    const PasswordCheck legacy = verifyPassword(QStringLiteral("Plain"), QStringLiteral("Plain"));
    QVERIFY(legacy.ok && legacy.upgrade);
    QVERIFY(!verifyPassword(QStringLiteral("Plain"), QStringLiteral("plain")).ok);
    // An empty stored password matches only an empty input.
    QVERIFY(verifyPassword(QString(), QString()).ok);
    QVERIFY(!verifyPassword(QString(), QStringLiteral("x")).ok);
}

void TestLogin::checks_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("headCount");   // comp_no of 總公司 afterwards
    QTest::addColumn<QString>("branchCount"); // comp_no of 分公司 afterwards
    QTest::addColumn<QString>("userName");

    // Wrong passwords and unknown users get the same message.
    const QString wrong = QStringLiteral("\n\r使用者名稱或密碼錯誤!請重新輸入!");
    // An empty user number moves neither counter and leaves the session empty.
    QTest::newRow("empty user") << "總公司"
                                << ""
                                << "pw1" << Outcome::EmptyUser << "\n\r請輸入使用者名稱!"
                                << ""
                                << "7"
                                << "";
    // An unknown company is reported under its own title, and the head office counter does not
    // move.
    QTest::newRow("unknown company") << "無此公司"
                                     << "amy"
                                     << "pw1" << Outcome::WrongCompany << "公司選擇錯誤!"
                                     << ""
                                     << "7"
                                     << "";
    // A wrong password for amy in the head office is counted, so the head office reads 2.
    QTest::newRow("wrong password is counted") << "總公司"
                                               << "amy"
                                               << "pw2" << Outcome::WrongPassword << wrong << "2"
                                               << "7"
                                               << "";
    QTest::newRow("password is case-sensitive") << "總公司"
                                                << "amy"
                                                << "PW1" << Outcome::WrongPassword << wrong << "2"
                                                << "7"
                                                << "";
    // An unknown user gets the same outcome, message and count as a wrong password.
    QTest::newRow("unknown user") << "總公司"
                                  << "nobody"
                                  << "" << Outcome::WrongPassword << wrong << "2"
                                  << "7"
                                  << "";
    QTest::newRow("success") << "總公司"
                             << "amy"
                             << "pw1" << Outcome::LoggedIn << ""
                             << "2"
                             << "7"
                             << "Carol";
    // The same user number in the branch logs in with the branch's own password and name, and only
    // the branch counter moves.
    QTest::newRow("same number, other company") << "分公司"
                                                << "amy"
                                                << "pw2" << Outcome::LoggedIn << ""
                                                << ""
                                                << "8"
                                                << "Amy2";
    // pw1 is amy's head office password and is wrong in the branch.
    QTest::newRow("other company's password") << "分公司"
                                              << "amy"
                                              << "pw1" << Outcome::WrongPassword << wrong << ""
                                              << "8"
                                              << "";
}

void TestLogin::checks()
{
    QFETCH(QString, company);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);
    ORL_FRESH_DB(fresh);
    addOperators(fresh->db());
    QSettings registry(QDir(fresh->folder()).filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    LoginLogic logic(fresh->db(), registry);
    ScriptedDialogs script;

    // LoginInput fields in order: company, store, user, password.
    const LoginLogic::Result result = logic.logIn({company, QStringLiteral("總倉"), user, password});
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(script.lastText(), message);
    if (outcome == Outcome::WrongCompany)
        QCOMPARE(script.shown().back().title, QStringLiteral("資料錯誤"));
    // QTEST compares against the named column of the current row.
    QTEST(compNo(fresh->db(), QStringLiteral("總公司")), "headCount");
    QTEST(compNo(fresh->db(), QStringLiteral("分公司")), "branchCount");

    const Session &s = session();
    // A success fills the session, with the user number as both userNo and loginUserNo plus the
    // company row, and remembers company, user and store. A failure leaves the company empty and
    // writes no user.
    if (outcome == Outcome::LoggedIn) {
        QCOMPARE(s.company, company);
        QCOMPARE(s.userNo, user);
        QCOMPARE(s.loginUserNo, user);
        QCOMPARE(s.companyRow.value(QStringLiteral("comp_name")).toString(), company);
        QCOMPARE(registry.value(QStringLiteral("comp")).toString(), company);
        QCOMPARE(registry.value(QStringLiteral("user")).toString(), user);
        QCOMPARE(registry.value(QStringLiteral("store")).toString(), QStringLiteral("總倉"));
    } else {
        QVERIFY(s.company.isEmpty());
        QVERIFY(!registry.contains(QStringLiteral("user")));
    }
    QTEST(s.userName, "userName");
}

void TestLogin::serviceLogin_data()
{
    QTest::addColumn<QString>("user");    // the service user the settings name
    QTest::addColumn<QString>("setting"); // what the settings hold as the service password
    QTest::addColumn<QString>("login");   // the user typed into the login
    QTest::addColumn<QString>("password");
    QTest::addColumn<Outcome>("outcome");
    const QString hash = hashPassword(QStringLiteral("svc!"));
    const QString tech = QStringLiteral("tech");
    const QString none;
    // Today's date is tried as a password in several rows to show that it never logs in.
    const QString today = Session::today();
    QTest::newRow("hash set, right password") << tech << hash << tech << "svc!" << Outcome::ServiceLogin;
    QTest::newRow("hash set, wrong password") << tech << hash << tech << "svc" << Outcome::WrongPassword;
    QTest::newRow("hash set, today's date") << tech << hash << tech << today << Outcome::WrongPassword;
    // The service password setting must be a hash; a plain text value equal to the typed password
    // does not log in.
    QTest::newRow("plain text setting is ignored") << tech << "svc!" << tech << "svc!" << Outcome::WrongPassword;
    // Off by default: no settings, no service login, whatever the date.
    QTest::newRow("no settings, today's date") << none << none << tech << today << Outcome::WrongPassword;
    // The user number orlservice is refused when no service user is set.
    QTest::newRow("no settings, the old service user")
        << none << none << "orlservice" << today << Outcome::WrongPassword;
    QTest::newRow("user named, no hash") << tech << none << tech << today << Outcome::WrongPassword;
}

// The settings line hashpassword prints, pasted under [General] as it is, turns the service login on.
void TestLogin::serviceLoginFromPrintedLine()
{
    ORL_FRESH_DB(fresh);
    QProcess tool;
    // HASHPASSWORD_PROGRAM is a compile-time macro giving the path of the hashpassword tool.
    tool.start(QStringLiteral(HASHPASSWORD_PROGRAM), QStringList{});
    QVERIFY(tool.waitForStarted());
    // The password goes in on standard input, ended by a newline, and closing the channel ends the
    // input.
    tool.write("svc!\n");
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 0);
    const QByteArray printed = tool.readAllStandardOutput().trimmed();
    // The output must be one line so it can be pasted as it is.
    QVERIFY2(!printed.contains('\n'), printed.constData());

    const QString file = QDir(fresh->folder()).filePath(QStringLiteral("kavro.conf"));
    {
        QFile conf(file);
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // The printed line follows the user and service_user keys unchanged; leaving the block
        // closes the file before QSettings reads it.
        conf.write("[General]\nuser=admin\nservice_user=tech\n" + printed + "\n");
    }
    QSettings registry(file, QSettings::IniFormat);
    LoginLogic logic(fresh->db(), registry);
    QCOMPARE(logic.serviceUser(), QStringLiteral("tech"));
    ScriptedDialogs script;
    const auto result = logic.logIn({QStringLiteral("總公司"), QStringLiteral("總倉"), "tech", "svc!"});
    QCOMPARE(result.outcome, Outcome::ServiceLogin);
}

void TestLogin::serviceLogin()
{
    QFETCH(QString, user);
    QFETCH(QString, setting);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(Outcome, outcome);
    ORL_FRESH_DB(fresh);
    QSettings registry(QDir(fresh->folder()).filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    // Only non-empty values are written, so the empty rows leave the settings without those keys.
    if (!user.isEmpty())
        registry.setValue(QLatin1String(LoginLogic::kServiceUserKey), user);
    if (!setting.isEmpty())
        registry.setValue(QLatin1String(LoginLogic::kServicePasswordKey), setting);
    LoginLogic logic(fresh->db(), registry);
    ScriptedDialogs script;

    const LoginLogic::Result result = logic.logIn({QStringLiteral("總公司"), QStringLiteral("總倉"), login, password});
    QCOMPARE(result.outcome, outcome);
    // The counter moves whatever the outcome.
    QCOMPARE(compNo(fresh->db(), QStringLiteral("總公司")), QStringLiteral("2"));
    if (outcome == Outcome::ServiceLogin) {
        QVERIFY(script.shown().empty());
        QCOMPARE(session().company, QStringLiteral("總公司"));
        QCOMPARE(session().userNo, QStringLiteral("tech"));
        QVERIFY(session().loginUserNo.isEmpty()); // no rights of its own
        // The service user is remembered as the last user, like any other.
        QCOMPARE(registry.value(QStringLiteral("user")).toString(), QStringLiteral("tech"));
    } else {
        QVERIFY(session().userNo.isEmpty());
    }
}

void TestLogin::legacyPasswordIsUpgraded()
{
    ORL_FRESH_DB(fresh);
    addOperators(fresh->db());
    QSettings registry(QDir(fresh->folder()).filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    LoginLogic logic(fresh->db(), registry);
    ScriptedDialogs script;
    // bob's stored password is the plain text "plain" from addOperators.
    const LoginInput bob{QStringLiteral("總公司"), QString(), QStringLiteral("bob"), QStringLiteral("plain")};

    // The plain text comparison is case-sensitive, and a failed attempt leaves the stored value
    // untouched.
    QCOMPARE(logic.logIn({bob.company, {}, bob.user, QStringLiteral("Plain")}).outcome, Outcome::WrongPassword);
    QCOMPARE(storedPassword(fresh->db(), bob.company, bob.user), QStringLiteral("plain"));

    // The first success replaces the plain text with a hash of the same password, and later logins
    // verify against that hash.
    QCOMPARE(logic.logIn(bob).outcome, Outcome::LoggedIn);
    const QString stored = storedPassword(fresh->db(), bob.company, bob.user);
    QVERIFY(isPasswordHash(stored));
    QVERIFY(verifyPassword(stored, QStringLiteral("plain")).ok);
    QCOMPARE(logic.logIn(bob).outcome, Outcome::LoggedIn);
    // Typing the stored hash itself is refused.
    QCOMPARE(logic.logIn({bob.company, {}, bob.user, stored}).outcome, Outcome::WrongPassword);
}

void TestLogin::emptyPasswordMustBeSet()
{
    ORL_FRESH_DB(fresh);
    QSettings registry(QDir(fresh->folder()).filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    LoginLogic logic(fresh->db(), registry);
    ScriptedDialogs script;
    // Inputs for the set-password prompts, in order: empty (refused as blank), "new one" then "new
    // 1" (refused as different), and finally "new one" twice (accepted).
    script.answerInput(QStringLiteral(""));
    script.answerInput(QStringLiteral("new one"));
    script.answerInput(QStringLiteral("new 1"));
    script.answerInput(QStringLiteral("new one"));
    script.answerInput(QStringLiteral("new one"));

    const LoginInput admin{QStringLiteral("總公司"), QStringLiteral("總倉"), QStringLiteral("admin"), QString()};
    // admin of a fresh database has an empty password, and the login succeeds only after a new one
    // is set.
    QCOMPARE(logic.logIn(admin).outcome, Outcome::LoggedIn);
    QVERIFY(script.allAnswersUsed());
    QVERIFY(script.texts().contains(QStringLiteral("\n\r密碼不可空白!")));
    QVERIFY(script.texts().contains(QStringLiteral("\n\r兩次輸入的密碼不相同!請重新輸入!")));
    const QString stored = storedPassword(fresh->db(), admin.company, admin.user);
    QVERIFY(verifyPassword(stored, QStringLiteral("new one")).ok);
    QCOMPARE(session().loginUserNo, QStringLiteral("admin"));

    // From now on the empty password is refused.
    script.clear();
    QCOMPARE(logic.logIn(admin).outcome, Outcome::WrongPassword);
    // The new password works without any further set-password prompt.
    QCOMPARE(logic.logIn({admin.company, admin.store, admin.user, QStringLiteral("new one")}).outcome,
             Outcome::LoggedIn);
    // No text containing 設定 is shown, so no set-password prompt appeared.
    QVERIFY(script.texts().filter(QStringLiteral("設定")).isEmpty());
}

void TestLogin::emptyPasswordNotSetKeepsDialogOpen()
{
    ORL_FRESH_DB(fresh);
    QSettings registry(QDir(fresh->folder()).filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    LoginLogic logic(fresh->db(), registry);
    ScriptedDialogs script;
    // A nullopt answer cancels the set-password prompt.
    script.answerInput(std::nullopt);
    const LoginLogic::Result result =
        logic.logIn({QStringLiteral("總公司"), QStringLiteral("總倉"), QStringLiteral("admin"), QString()});
    // PasswordNotSet is not accepted, so the dialog stays open, and nothing is stored, remembered
    // or logged in.
    QCOMPARE(result.outcome, Outcome::PasswordNotSet);
    QVERIFY(!result.accepted());
    QVERIFY(storedPassword(fresh->db(), QStringLiteral("總公司"), QStringLiteral("admin")).isEmpty());
    QVERIFY(!registry.contains(QStringLiteral("user")));
    QVERIFY(session().loginUserNo.isEmpty());
}

void TestLogin::listsFollowTheCompany()
{
    ORL_FRESH_DB(fresh);
    addOperators(fresh->db());
    QSettings registry(QDir(fresh->folder()).filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    LoginLogic logic(fresh->db(), registry);
    QCOMPARE(logic.companies(), QStringList({QStringLiteral("總公司"), QStringLiteral("分公司")}));
    // User numbers ordered by display name: Alice (bob), Carol (amy), Dora (admin).
    QCOMPARE(logic.users(QStringLiteral("總公司")),
             QStringList({QStringLiteral("bob"), QStringLiteral("amy"), QStringLiteral("admin")}));
    QCOMPARE(logic.users(QStringLiteral("分公司")), QStringList({QStringLiteral("amy")}));
    QCOMPARE(logic.stores(QStringLiteral("總公司")).size(), 2);
    QCOMPARE(logic.stores(QStringLiteral("分公司")), QStringList({QStringLiteral("北倉")}));
}

void TestLogin::dialogPrefillsAndLogsIn()
{
    ORL_FRESH_DB(fresh);
    addOperators(fresh->db());
    const QString folder = fresh->folder();
    QDir(folder).mkpath(QStringLiteral("pic"));
    // The dialog shapes itself from pic/login.png in the folder, so the picture is copied in from
    // the source tree.
    QVERIFY(
        QFile::copy(QStringLiteral(ORLENTA_SOURCE_DIR "/pic/login.png"), folder + QStringLiteral("/pic/login.png")));
    QSettings registry(QDir(folder).filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    // The remembered company, user and store fill the three combo boxes with no message.
    registry.setValue(QStringLiteral("comp"), QStringLiteral("分公司"));
    registry.setValue(QStringLiteral("user"), QStringLiteral("amy"));
    registry.setValue(QStringLiteral("store"), QStringLiteral("北倉"));
    ScriptedDialogs script;

    TTlogin dlg(fresh->db(), registry, folder);
    QVERIFY(script.shown().empty());
    QCOMPARE(dlg.ComboBox1->currentText(), QStringLiteral("分公司"));
    QCOMPARE(dlg.ComboBox2->currentText(), QStringLiteral("amy"));
    QCOMPARE(dlg.ComboBox3->currentText(), QStringLiteral("北倉"));
    QCOMPARE(dlg.ComboBox1->count(), 2);
    QCOMPARE(dlg.ComboBox2->count(), 1);
    QVERIFY(!dlg.mask().isEmpty()); // shaped by the picture
    QCOMPARE(dlg.Edit1->echoMode(), QLineEdit::Password);

    // Another company refills the lists and keeps the typed user number.
    dlg.ComboBox1->setEditText(QStringLiteral("總公司"));
    QCOMPARE(dlg.ComboBox2->count(), 3);
    QCOMPARE(dlg.ComboBox2->itemText(0), QStringLiteral("bob"));
    QCOMPARE(dlg.ComboBox2->currentText(), QStringLiteral("amy"));

    dlg.Edit1->setText(QStringLiteral("pw2"));
    // SpeedButton1Click is the login button; a wrong password leaves the result at 0 and shows the
    // message.
    dlg.SpeedButton1Click();
    QCOMPARE(script.lastText(), QStringLiteral("\n\r使用者名稱或密碼錯誤!請重新輸入!"));
    QCOMPARE(dlg.result(), 0);
    dlg.Edit1->setText(QStringLiteral("pw1"));
    dlg.SpeedButton1Click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(session().company, QStringLiteral("總公司"));
    QCOMPARE(session().userName, QStringLiteral("Carol"));
}

void TestLogin::dialogWithoutPicture()
{
    ORL_FRESH_DB(fresh);
    QSettings registry(QDir(fresh->folder()).filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    ScriptedDialogs script;
    TTlogin dlg(fresh->db(), registry, fresh->folder());
    // Without pic/login.png the dialog still opens, and the message names the missing file.
    QVERIFY(script.lastText().contains(QStringLiteral("login.png")));
    QCOMPARE(dlg.ComboBox1->count(), 0);
    // SpeedButton2Click sets leaveRequested and rejects the dialog.
    dlg.SpeedButton2Click();
    QVERIFY(dlg.leaveRequested());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TestLogin::firstCompany()
{
    ORL_FRESH_DB(fresh);
    // With these four tables empty, the dialog asks for a first company name.
    for (const char *table : {"company", "store", "account", "acctright"})
        exec(fresh->db(), QStringLiteral("delete from %1").arg(QLatin1String(table)));
    const QString folder = fresh->folder();
    QDir(folder).mkpath(QStringLiteral("pic"));
    QVERIFY(
        QFile::copy(QStringLiteral(ORLENTA_SOURCE_DIR "/pic/login.png"), folder + QStringLiteral("/pic/login.png")));
    QSettings registry(QDir(folder).filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    ScriptedDialogs script;
    // The 51-character name is refused with one message about the 1 to 50 range; the padded name
    // is then accepted and trimmed.
    script.answerInput(QString(51, QLatin1Char('x'))); // wider than the column
    script.answerInput(QStringLiteral("  台北協會 "));

    TTlogin dlg(fresh->db(), registry, folder);
    QVERIFY(script.allAnswersUsed());
    QCOMPARE(script.texts().filter(QStringLiteral("1 到 50")).size(), 1);
    QCOMPARE(dlg.ComboBox1->currentText(), QStringLiteral("台北協會"));
    // The new company gets the store 總倉 and a single user.
    QCOMPARE(dlg.ComboBox3->currentText(), QStringLiteral("總倉"));
    QCOMPARE(dlg.ComboBox2->count(), 1);
    const QSqlDatabase db = fresh->db();
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from company")).toInt(), 1);
    // Every program code of the module list, each once.
    QCOMPARE(
        scalar(db,
               QStringLiteral("select count(*) from acctright where comp = ? and user_no = 'admin' and "
                              "u_view = 'Y' and u_add = 'Y'"),
               {QStringLiteral("台北協會")})
            .toInt(),
        scalar(db, QStringLiteral("select count(distinct u_prog) from sampleright where u_prog <> '000'")).toInt());

    // Cancelled: nothing is created and the lists stay empty.
    exec(db, QStringLiteral("delete from company"));
    script.clear();
    TTlogin again(db, registry, folder);
    QCOMPARE(again.ComboBox1->count(), 0);
    QCOMPARE(script.shown().size(), size_t(1));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
