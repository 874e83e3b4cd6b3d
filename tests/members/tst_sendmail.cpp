/*
 * Tests the members' mail feature end to end against a local SMTP test server and a fresh database
 * in each test. It covers address checks, settings refusals, field merging, MIME output, pacing,
 * stopping, failure handling, and the windows that hand members to the mail window. Tests seed
 * members and fee bills with addMembers, then either build a MailRun::Job through jobFor or fill a
 * Tsendmail window through startSending. They wait for the run to end with finish or by polling
 * isSending. init hooks shellServices().openModule so that opening "sendmail" creates one
 * Tsendmail kept in m_opened, which the hand-over tests inspect; cleanup drops it and resets the
 * shared session state.
 */
#include "core/mailhandoff.h"
#include "core/mailsender.h"
#include "core/referencedata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "fees/tacctlist2.h"
#include "fees/trelist1.h"
#include "framework/dialogs.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "members/members.h"
#include "members/tmemlist.h"
#include "members/tsendmail.h"
#include "shell/mailsetpage.h"
#include "support/rows.h"
#include "support/smtpserver.h"
#include "support/testdb.h"
#include "support/windowcontext.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTcpServer>
#include <QTimeZone>
#include <QtTest>

using namespace orl;
using namespace orl::test;

namespace {

// Used as the login password in localSettings. noPasswordInAnyLog searches every log, dialog and
// stored row for it, both raw and inside the base64 login string.
const char *const kPassword = "Pw-7s3cr3t!";
const char *const kSender = "office@example.org";

// Every helper and test reads and writes through this one named connection, so a job's
// connectionName and the windows see the same rows the test inserted.
QSqlDatabase db()
{
    return QSqlDatabase::database("CUSConnection1");
}

// With loopback and Plain security, the settings pass mailSettingsRefusal, as the "plain to
// loopback" row shows. The default 600 per minute spaces messages 60000 / 600 = 100 ms apart,
// which keeps multi-member runs short.
MailSettings localSettings(quint16 port, MailSecurity security = MailSecurity::Plain, int perMinute = 600)
{
    MailSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.security = security;
    s.user = QStringLiteral("office");
    s.password = QString::fromLatin1(kPassword);
    s.senderName = QStringLiteral("總公司會務");
    s.senderAddress = QString::fromLatin1(kSender);
    s.perMinute = perMinute;
    return s;
}

// Fixes both the date and the message ids so a built message can be compared byte for byte with
// the golden file.
MailStamp fixedStamp()
{
    // Shared so that every copy of the returned stamp advances one counter. Each call to
    // fixedStamp starts a new counter, so the first id is always "msg1", then "msg2", and so on.
    auto counter = std::make_shared<std::atomic_int>(0);
    // The offset is 8 * 3600 seconds, that is UTC+8.
    return {[] { return QDateTime(QDate(2026, 12, 13), QTime(20, 47, 52), QTimeZone(8 * 3600)); },
            [counter] { return QByteArray("msg") + QByteArray::number(++*counter); }};
}

// A port nothing listens on.
quint16 closedPort()
{
    QTcpServer s;
    // Port 0 lets the system pick a free port. Closing the server right after reading the port
    // leaves it with no listener, so a connection to it fails.
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

// Members M01 to M03 with addresses, M04 without, M05 with a broken one; open fee bills for M01.
void addMembers()
{
    // The members use initialCompanyName(). The bills below name "總公司", and the tests expect those
    // bills to count for the session company, so the two must match.
    addMember(initialCompanyName(), "M01", "陳志明", {{"cus_mail", "chen@example.org"}});
    addMember(initialCompanyName(), "M02", "林春嬌", {{"cus_mail", "lin@example.org"}});
    addMember(initialCompanyName(), "M03", "王小明", {{"cus_mail", "wang@example.org"}});
    addMember(initialCompanyName(), "M04", "沒信箱", {});
    addMember(initialCompanyName(), "M05", "錯地址", {{"cus_mail", "wrong@@example"}});
    // Same number M01 in another company, so tests can show that loading and logging stay within
    // the session company.
    addMember("分公司", "M01", "別家", {{"cus_mail", "other@example.org"}});
    // For M01 in the session company, B1 (1050) and B2 (525) are open, giving 1575. B3 has amount
    // 0 and is not treated as open. B4 belongs to "分公司" and never counts.
    const QVariantList bills[] = {{"B1", "2026/01/31", 1050, "M01", "總公司"},
                                  {"B2", "2026/02/28", 525, "M01", "總公司"},
                                  {"B3", "2025/12/31", 0, "M01", "總公司"},
                                  {"B4", "2026/01/31", 900, "M01", "分公司"}};
    for (const QVariantList &b : bills)
        insertRow(db(), "stock_m",
                  {{"stock_type", "會費"},
                   {"stock_no", b[0]},
                   {"stock_date", b[1]},
                   {"stock_ar", b[2]},
                   {"stock_ip", b[3]},
                   {"comp", b[4]}});
}

// Each number is handed with an empty bill list, which loadRecipients takes to mean every open
// bill of that member (compare the explicit {"B2", "B3"} in mergeFieldsFromOpenBills).
QList<MailHandoffEntry> entries(const QStringList &numbers)
{
    QList<MailHandoffEntry> out;
    for (const QString &n : numbers)
        out << MailHandoffEntry{n, {}};
    return out;
}

// A run of the company to the members through the settings, subject and text "會訊".
MailRun::Job jobFor(const MailSettings &settings, const QStringList &members)
{
    // Recipients are loaded the same way the window gets them, so a run started directly behaves
    // like one started from Tsendmail.
    MailRun::Job job;
    job.connectionName = db().connectionName();
    job.comp = job.companyName = session().company;
    job.settings = settings;
    job.subject = job.text = QStringLiteral("會訊");
    job.recipients = loadRecipients(db(), session().company, entries(members));
    return job;
}

// Lists the members in the window and presses "開始發送" with the subject and text.
void startSending(Tsendmail &w, const QStringList &members, const QString &subject = QStringLiteral("會訊"),
                  const QString &text = QStringLiteral("內容"))
{
    // The send click only starts the run; callers poll isSending to learn when it has ended.
    w.setRecipients(loadRecipients(db(), session().company, entries(members)));
    w.subjectEdit->setText(subject);
    w.textEdit->setPlainText(text);
    w.sendButtonClick();
}

// Waits for a run to end; the error it ended with.
QString finish(MailRun &run)
{
    // The spy must exist before waiting, or an early finished signal would be missed.
    QSignalSpy spy(&run, &MailRun::finished);
    // The 20 s limit turns a hung run into a "timed out" error that fails the caller's comparison
    // instead of blocking the suite.
    if (!spy.wait(20000))
        return QStringLiteral("timed out");
    // The first argument of finished is the error text. Successful runs give an empty string,
    // which tests compare with QString().
    return spy.first().first().toString();
}

// Receipt A1151213001 of M01, mailed from the receipt window ("寄送收據", answered Yes).
void mailReceiptOfM01(ScriptedDialogs &dialogs)
{
    // Set for the receipt window; cleanup clears it again.
    session().programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
    // A paid receipt of 1050 for M01 in the session company, so the receipt window has a member
    // with a usable address to offer.
    insertRow(db(), "acct_m",
              {{"comp", session().company},
               {"acct_no", "A1151213001"},
               {"acct_date", "2026/12/13"},
               {"acct_ip", "M01"},
               {"acct_name", "陳志明"},
               {"acct_type", "應收"},
               {"acct_cash", 1050},
               {"acct_money", 1050},
               {"acct_checknum", 0},
               {"acct_other", 0},
               {"acct_bank", 0}});
    Tacctlist2 w(nullptr, windowContext());
    QVERIFY(w.showReceipt("A1151213001"));
    // The answer is queued before the click, because printing asks whether to mail the receipt.
    dialogs.answerYes();
    w.toolbarsbprintClick();
    // The question must name M01's address, which shows the window found the member.
    QVERIFY2(dialogs.lastText().contains("chen@example.org"), qPrintable(dialogs.lastText()));
}

} // namespace

// Qt Test calls init before and cleanup after each private slot. A slot's _data function supplies
// its rows through QFETCH.
class TestSendmail : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addresses_data();
    void addresses();
    void settingsRefusals_data();
    void settingsRefusals();
    void mimeOfMergedMessage();
    void mergeFieldsFromOpenBills();
    void refusedRecipientIsLoggedAndRunGoesOn();
    void connectionFailureStopsTheRun_data();
    void connectionFailureStopsTheRun();
    void startTlsRefusesSelfSignedCertificate();
    void paceSpacesTheMessages();
    void stoppingLeavesTheLogTrue();
    void windowSkipsAlreadySentAndBadAddresses();
    void noPasswordInAnyLog();
    void memberQueryAndFeeStatisticsHandOver();
    void receiptMailedAsPdf();
    void newListAfterReceipt_data();
    void newListAfterReceipt();

private:
    void openWithHandoff(); // opening sendmail builds the window
    // Created only the first time "sendmail" is opened, because the hook checks that m_opened is
    // empty. Later hand-overs reach this same open window.
    std::unique_ptr<Tsendmail> m_opened;
};

void TestSendmail::init()
{
    session().company = initialCompanyName();
    // All rights granted, so no window refuses an action for lack of permission.
    windowRights() = RightsFlags{true, true, true, true, true, true};
    // Empties any hand-off left pending by an earlier test before this one starts.
    MailHandoff::instance().take();
    // The module registry outlives a single test, so registering again is skipped once "sendmail"
    // is known.
    if (!modules().has(QStringLiteral("sendmail")))
        registerMembersModules();
    // Replaces real module opening. Only "sendmail" is handled, and the window gets no parent.
    shellServices().openModule = [this](const QString &window, const QString &, const QString &, const QString &) {
        if (window == QLatin1String("sendmail") && !m_opened)
            m_opened = std::make_unique<Tsendmail>(nullptr, windowContext());
    };
}

void TestSendmail::cleanup()
{
    // The window goes first, while the hook and the program folder it may use still exist.
    m_opened.reset();
    shellServices().openModule = nullptr;
    session().programFolder.clear();
}

void TestSendmail::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "chen@example.org" << true;
    QTest::newRow("plus and dots") << "a.b+c@mail.example.com.tw" << true;
    // A domain with no dot is refused.
    QTest::newRow("no domain dot") << "chen@localhost" << false;
    QTest::newRow("two ats") << "wrong@@example.org" << false;
    QTest::newRow("space") << "chen wang@example.org" << false;
    // An address carrying a line break and a further header line must be refused as a whole.
    QTest::newRow("header injection") << "a@example.org\r\nBcc: x@example.org" << false;
    // Only ASCII is accepted in the local part.
    QTest::newRow("non-ascii") << "陳@example.org" << false;
    QTest::newRow("leading dot") << ".chen@example.org" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSendmail::addresses()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(isMailAddress(address), valid);
}

void TestSendmail::settingsRefusals_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("pace");
    QTest::addColumn<QString>("refusal"); // a piece of it; empty: accepted
    // Plain (unencrypted) sending is accepted only when the host is this machine, by address or by
    // name.
    QTest::newRow("plain to loopback") << "127.0.0.1"
                                       << "不加密" << kSender << 30 << "";
    QTest::newRow("plain to localhost") << "localhost"
                                        << "不加密" << kSender << 30 << "";
    QTest::newRow("plain beyond this machine") << "mail.example.org"
                                               << "不加密" << kSender << 30 << "只可用於本機";
    QTest::newRow("starttls anywhere") << "mail.example.org"
                                       << "STARTTLS" << kSender << 30 << "";
    QTest::newRow("no host") << ""
                             << "TLS" << kSender << 30 << "郵件伺服器";
    QTest::newRow("bad sender") << "mail.example.org"
                                << "TLS"
                                << "office" << 30 << "寄件人地址";
    QTest::newRow("pace zero") << "mail.example.org"
                               << "TLS" << kSender << 0 << "每分鐘";
    QTest::newRow("pace too fast") << "mail.example.org"
                                   << "TLS" << kSender << 601 << "每分鐘";
}

void TestSendmail::settingsRefusals()
{
    QFETCH(QString, host);
    QFETCH(QString, security);
    QFETCH(QString, sender);
    QFETCH(int, pace);
    QFETCH(QString, refusal);
    ORL_FRESH_DB(fresh);
    // Starts from valid settings, then overrides the four fields under test, so any refusal comes
    // from those fields alone.
    MailSettings s = localSettings(25);
    s.host = host;
    s.security = securityOf(security);
    s.senderAddress = sender;
    s.perMinute = pace;
    // Empty means accepted; otherwise the text gives the reason, and the row's refusal is a piece
    // of it.
    const QString why = mailSettingsRefusal(s);
    QVERIFY2(refusal.isEmpty() ? why.isEmpty() : why.contains(refusal), qPrintable(why));
    // Saving refuses the same and writes nothing.
    ScriptedDialogs dialogs;
    MailSetPage page;
    page.setCompany(session().company, true);
    page.hostEdit->setText(host);
    page.securityBox->setCurrentText(security);
    page.senderEdit->setText(sender);
    page.paceBox->setValue(pace); // the box keeps to its range
    page.saveButtonClick();
    // mail_set starts empty in a fresh database, so one row means the page saved.
    const bool stored = scalar(db(), "select count(*) from mail_set").toInt() == 1;
    // The page saves when the settings are accepted. It also saves when the pace lay outside the
    // box's range, because the box clamped it to a valid value. For example, the "pace zero" row
    // cannot be held as 0, so it is saved, while "no host" with pace 30 is refused and stores
    // nothing.
    const bool boxAccepts = pace >= 1 && pace <= MailSettings::kMaxPerMinute;
    QCOMPARE(stored, refusal.isEmpty() || (!boxAccepts && why.contains("每分鐘")));
}

void TestSendmail::mimeOfMergedMessage()
{
    ORL_FRESH_DB(fresh);
    addMembers();
    SmtpServer server;
    MailRun::Job job = jobFor(localSettings(server.port()), {"M01"});
    // The subject holds a field and non-ASCII text. The body holds all four fields plus "<", ">"
    // and "&", so the golden file fixes how each is merged and encoded.
    job.subject = QStringLiteral("[姓名] 您好：二〇二六年度會費繳費通知與年度活動報名說明");
    job.text =
        QStringLiteral("[姓名] 您好:\n會員編號 [會員編號] 尚有 [未繳金額] 元未繳:\n[帳單明細]\n<[公司名稱]> & 敬上");
    job.attachments << MailAttachment{QStringLiteral("繳費單.txt"), "text/plain", QByteArray("fee slip\n")};
    // Pins the date and message id so the run's message equals the golden file.
    job.stamp = fixedStamp();

    QFile golden(QStringLiteral(ORLENTA_SOURCE_DIR "/tests/members/golden/merged-message.eml"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QByteArray expected = golden.readAll();
    // A fresh fixedStamp starts again at "msg1", matching the first message the run itself will
    // send with job.stamp.
    QCOMPARE(buildMime(MailRun::messageFor(job, job.recipients.first()), fixedStamp()), expected);

    // What the server takes is that message, byte for byte, from the sender to the member.
    MailRun run;
    run.start(job);
    QCOMPARE(finish(run), QString());
    const QList<SmtpMessage> got = server.messages();
    QCOMPARE(got.size(), 1);
    // The envelope sender and recipient come from the settings and the member, in angle brackets.
    QCOMPARE(got.first().from, QByteArray("<office@example.org>"));
    QCOMPARE(got.first().to, QList<QByteArray>{"<chen@example.org>"});
    QCOMPARE(got.first().data, expected);
}

void TestSendmail::mergeFieldsFromOpenBills()
{
    ORL_FRESH_DB(fresh);
    addMembers();
    // Every open bill of the member, or only the handed ones; the other company's bill never.
    const QList<MailRecipient> all = loadRecipients(db(), session().company, entries({"M02", "M01", "M99"}));
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].number, QString("M02"));
    QCOMPARE(all[0].openAmount, 0);
    // 1050 + 525 = 1575. B3 (amount 0) and B4 (other company) are left out.
    QCOMPARE(all[1].openAmount, 1575);
    QCOMPARE(all[1].billLines, QString("B1  2026/01/31  未繳 1050 元\nB2  2026/02/28  未繳 525 元"));
    // Only the handed bills are looked at. Of B2 and B3, only B2 is open, so the amount is 525.
    const QList<MailRecipient> one = loadRecipients(db(), session().company, {{"M01", {"B2", "B3"}}});
    QCOMPARE(one.first().openAmount, 525);
    QCOMPARE(one.first().billLines, QString("B2  2026/02/28  未繳 525 元"));

    // Fields are replaced once: a value that holds a field name stays as it is.
    MailRecipient r = all[1];
    r.name = QStringLiteral("[會員編號]");
    // One pass only: the name's own "[會員編號]" is not replaced again. An unknown field and a lone
    // "[" are left as they are.
    QCOMPARE(mergeFields(QStringLiteral("[姓名]/[會員編號]/[未繳金額]/[公司名稱]/[未知]/["), r, "總公司"),
             QString("[會員編號]/M01/1575/總公司/[未知]/["));
}

void TestSendmail::refusedRecipientIsLoggedAndRunGoesOn()
{
    ORL_FRESH_DB(fresh);
    addMembers();
    SmtpServer server;
    // The server answers RCPT for this address with a 550 refusal, which the run logs and then
    // moves past.
    server.refuse("lin@example.org");
    saveMailSettings(db(), session().company, localSettings(server.port()), false);
    ScriptedDialogs dialogs;
    Tsendmail w(nullptr, windowContext());
    startSending(w, {"M01", "M02", "M03"}, "十二月會訊", "[姓名] 您好");
    QTRY_VERIFY_WITH_TIMEOUT(!w.isSending(), 20000);
    // Only M01 and M03 reach the server; the refusal stops M02's message but not the run.
    QCOMPARE(server.messages().size(), 2);
    QCOMPARE(stored("select cus_no, mail_addr, mail_subject, mail_result from mail_log order by rid"),
             QStringList({"M01|chen@example.org|十二月會訊|成功",
                          "M02|lin@example.org|十二月會訊|拒收: 550 5.1.1 <lin@example.org>: no such user",
                          "M03|wang@example.org|十二月會訊|成功"}));
    // Column 3 of the grid holds each member's status, here the server's refusal text.
    QCOMPARE(w.recipientGrid->item(1, 3)->text(), QString("拒收: 550 5.1.1 <lin@example.org>: no such user"));
    QVERIFY(w.logEdit->toPlainText().contains("發送對象:林春嬌 <lin@example.org>\n發送結果:拒收: 550"));
    QVERIFY(w.logEdit->toPlainText().endsWith("發送完成"));
    // A refused recipient raises no dialog; only the log and the grid show it.
    QVERIFY(dialogs.shown().empty());
}

void TestSendmail::connectionFailureStopsTheRun_data()
{
    QTest::addColumn<int>("dropAt"); // the message the server cuts the connection at; 0: no server
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("no server") << 0 << "無法連線到郵件伺服器 127.0.0.1:" << QStringList{"M01|未送出: "};
    // The first message goes through after login, and the connection is cut at the second, so M02
    // fails and M03 is never tried.
    QTest::newRow("dropped after the login") << 2 << "中斷了連線" << QStringList{"M01|成功", "M02|未送出: "};
}

void TestSendmail::connectionFailureStopsTheRun()
{
    QFETCH(int, dropAt);
    QFETCH(QString, reason);
    QFETCH(QStringList, logged);
    ORL_FRESH_DB(fresh);
    addMembers();
    SmtpServer server;
    server.dropAtMessage(dropAt);
    // With dropAt 0 the settings point at a port with no listener, so the very first connection
    // fails.
    saveMailSettings(db(), session().company, localSettings(dropAt ? server.port() : closedPort()), false);
    ScriptedDialogs dialogs;
    Tsendmail w(nullptr, windowContext());
    startSending(w, {"M01", "M02", "M03"});
    QTRY_VERIFY_WITH_TIMEOUT(!w.isSending(), 20000);
    // Exactly one dialog: the interruption notice.
    QCOMPARE(dialogs.shown().size(), size_t(1));
    // The message names what went wrong, never a reply that said yes (the login's "235").
    QVERIFY2(dialogs.lastText().contains("發送中斷, 其餘會員未寄出") && dialogs.lastText().contains(reason) &&
                 !dialogs.lastText().contains("235"),
             qPrintable(dialogs.lastText()));
    // The failed attempt is logged as not sent with the same reason; the members after it were never tried.
    const QStringList log = stored("select cus_no, mail_result from mail_log order by rid");
    QCOMPARE(log.size(), logged.size());
    for (int i = 0; i < log.size(); ++i)
        QVERIFY2(log[i].startsWith(logged[i]), qPrintable(log[i]));
    QVERIFY2(log.last().contains(reason), qPrintable(log.last()));
    // The row just after the last logged member is still pending. For "no server", one row is
    // logged (M01), so grid row 1 (M02) reads "待發送".
    QCOMPARE(w.recipientGrid->item(log.size(), 3)->text(), QString("待發送"));
}

void TestSendmail::startTlsRefusesSelfSignedCertificate()
{
    ORL_FRESH_DB(fresh);
    addMembers();
    // The server offers STARTTLS with a certificate the client cannot verify, so the handshake
    // must fail.
    SmtpServer server(true);
    MailRun run;
    run.start(jobFor(localSettings(server.port(), MailSecurity::StartTls), {"M01", "M02"}));
    const QString error = finish(run);
    QVERIFY2(error.contains("憑證無法驗證"), qPrintable(error));
    // The client asked for TLS and went no further: no login, no message.
    const QList<QByteArray> commands = server.commands();
    QVERIFY(commands.contains("STARTTLS"));
    for (const QByteArray &c : commands)
        QVERIFY2(!c.startsWith("AUTH") && !c.startsWith("MAIL") && !c.startsWith("RCPT"), c.constData());
    QCOMPARE(server.messages().size(), 0);
    // Only the first member is logged as not sent; the run ended before M02 was tried.
    QCOMPARE(scalar(db(), "select count(*) from mail_log where mail_result like ?", {"未送出: %"}).toInt(), 1);
}

void TestSendmail::paceSpacesTheMessages()
{
    ORL_FRESH_DB(fresh);
    addMembers();
    SmtpServer server;
    MailRun run;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    // One each 250 ms: a message starts no sooner than its turn, however fast the one before went.
    run.start(jobFor(localSettings(server.port(), MailSecurity::Plain, 240), {"M01", "M02", "M03"}));
    QCOMPARE(finish(run), QString());
    const QList<SmtpMessage> got = server.messages();
    QCOMPARE(got.size(), 3);
    for (int i = 1; i < 3; ++i)
        QVERIFY2(got[i].atMs - start >= i * 250, qPrintable(QString::number(got[i].atMs - start)));
    // Upper bound so that pacing never holds three messages for seconds longer than needed.
    QVERIFY2(got[2].atMs - start < 5000, qPrintable(QString::number(got[2].atMs - start)));
}

void TestSendmail::stoppingLeavesTheLogTrue()
{
    ORL_FRESH_DB(fresh);
    addMembers();
    SmtpServer server;
    // One each 3 s: "停止" comes while the run waits for the second message's turn.
    saveMailSettings(db(), session().company, localSettings(server.port(), MailSecurity::Plain, 20), false);
    ScriptedDialogs dialogs;
    Tsendmail w(nullptr, windowContext());
    startSending(w, {"M01", "M02", "M03"});
    QVERIFY(w.stopButton->isEnabled());
    // Stop is pressed only once M01 shows "成功", so exactly one message has gone.
    QTRY_COMPARE_WITH_TIMEOUT(w.recipientGrid->item(0, 3)->text(), QString("成功"), 20000);
    w.stopButtonClick();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isSending(), 20000);
    QCOMPARE(server.messages().size(), 1);
    QCOMPARE(stored("select cus_no, mail_result from mail_log"), QStringList{"M01|成功"});
    // The member whose turn never came stays pending and has no log row.
    QCOMPARE(w.recipientGrid->item(1, 3)->text(), QString("待發送"));
    QVERIFY(w.logEdit->toPlainText().endsWith("已停止發送"));
    QVERIFY(w.sendButton->isEnabled());
}

void TestSendmail::windowSkipsAlreadySentAndBadAddresses()
{
    ORL_FRESH_DB(fresh);
    addMembers();
    SmtpServer server;
    saveMailSettings(db(), session().company, localSettings(server.port()), false);
    // M01 had this subject before; M02 had it refused, which is not a sending.
    for (const auto &[no, result] : {std::pair{"M01", "成功"}, std::pair{"M02", "拒收: 550"}})
        writeMailLog(db(), session().company, {no, "x@example.org", "會訊", "2026/12/01 10:00:00", result});
    // A log row of another company is ignored, so M03 is not treated as already sent.
    writeMailLog(db(), "分公司", {"M03", "x@example.org", "會訊", "2026/12/01 10:00:00", "成功"});
    ScriptedDialogs dialogs;
    Tsendmail w(nullptr, windowContext());
    w.setRecipients(loadRecipients(db(), session().company, entries({"M01", "M02", "M03", "M04", "M05"})));
    // M04 and M05 are flagged as soon as the list is set, before any sending.
    QCOMPARE(w.recipientGrid->item(3, 3)->text(), QString("無電子郵件"));
    QCOMPARE(w.recipientGrid->item(4, 3)->text(), QString("地址格式錯誤"));
    w.subjectEdit->setText("會訊");
    w.textEdit->setPlainText("內容");

    // Answering No skips the members already sent and sends to the rest.
    dialogs.answerNo();
    w.sendButtonClick();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isSending(), 20000);
    QCOMPARE(dialogs.shown().front().kind, ScriptedDialogs::Kind::Question);
    // Only M01 is counted, because M02's refusal and M03's other-company row do not count.
    QVERIFY(dialogs.shown().front().text.startsWith("有 1 位會員已寄過主旨「會訊」：\nM01 陳志明"));
    QList<QByteArray> to;
    for (const SmtpMessage &m : server.messages())
        to << m.to;
    // M02 and M03 are sent. M01 was already sent, and M04 and M05 have no usable address.
    QCOMPARE(to, QList<QByteArray>({"<lin@example.org>", "<wang@example.org>"}));
    QCOMPARE(w.recipientGrid->item(0, 3)->text(), QString("略過: 已寄過"));
    const QString log = w.logEdit->toPlainText();
    QVERIFY(log.contains("略過:M01 陳志明 (已寄過)"));
    QVERIFY(log.contains("略過:M04 沒信箱 (無電子郵件)"));
    QVERIFY(log.contains("略過:M05 錯地址 (地址格式錯誤)"));

    // Now all three were sent it: confirming sends again to all of them.
    dialogs.clear();
    dialogs.answerYes();
    // Now M01, M02 and M03 all have a successful sending, and Yes sends to all three again: 2 + 3
    // = 5 messages.
    w.sendButtonClick();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isSending(), 20000);
    QVERIFY(dialogs.shown().front().text.startsWith("有 3 位會員已寄過主旨「會訊」"));
    QCOMPARE(server.messages().size(), 5);
    // Successful rows for the session company: M01's seeded row, 2 from the first run and 3 from
    // the second, which makes 6.
    QCOMPARE(scalar(db(), "select count(*) from mail_log where comp = ? and mail_result = '成功'", {session().company})
                 .toInt(),
             6);
}

void TestSendmail::noPasswordInAnyLog()
{
    ORL_FRESH_DB(fresh);
    addMembers();
    SmtpServer server;
    server.refuse("lin@example.org");
    // Static because the handler must be a lambda without captures to convert to a
    // QtMessageHandler.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; });
    ScriptedDialogs dialogs;
    {
        // The settings page stores the password and never shows it again.
        MailSetPage page;
        page.setCompany(session().company, true);
        const MailSettings s = localSettings(server.port());
        page.hostEdit->setText(s.host);
        page.portBox->setValue(s.port);
        page.securityBox->setCurrentText("不加密");
        page.userEdit->setText(s.user);
        page.passwordEdit->setText(s.password);
        page.senderNameEdit->setText(s.senderName);
        page.senderEdit->setText(s.senderAddress);
        page.saveButtonClick();
        // After saving, the box is emptied and the note tells the operator a password is stored.
        QVERIFY(page.passwordEdit->text().isEmpty());
        QVERIFY(page.passwordNote->text().contains("已設定密碼"));
        // Saving again with the box empty keeps it; "測試" logs in with it.
        page.saveButtonClick();
        QCOMPARE(loadMailSettings(db(), session().company).password, QString(kPassword));
        page.testButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(!page.isTesting(), 20000);
        QCOMPARE(dialogs.lastText(), QString("測試信已寄到 office@example.org"));
    }
    Tsendmail w(nullptr, windowContext());
    startSending(w, {"M01", "M02"});
    QTRY_VERIFY_WITH_TIMEOUT(!w.isSending(), 20000);
    // A run that cannot connect: its message names the server, never the login.
    saveMailSettings(db(), session().company, localSettings(closedPort()), true);
    w.sendButtonClick(); // asks whether to send again: No; M02 (refused before) still goes
    QTRY_VERIFY_WITH_TIMEOUT(!w.isSending(), 20000);
    qInstallMessageHandler(before);

    // The server did get the login: the password was used, and only there.
    bool loggedIn = false;
    for (const QByteArray &c : server.commands())
        loggedIn = loggedIn || QByteArray::fromBase64(c.split(' ').last()).contains(kPassword);
    QVERIFY(loggedIn);
    // The login string is a NUL byte, the user, a NUL byte, then the password. "\0office\0" is 8
    // bytes, so its length is given explicitly to keep the NUL bytes.
    const QByteArray plain = QByteArray("\0office\0", 8) + kPassword;
    const QStringList secrets{kPassword, QString::fromLatin1(plain.toBase64())};
    QStringList seen = stored("select * from mail_log") + messages + dialogs.texts();
    seen << w.logEdit->toPlainText();
    for (const QString &text : std::as_const(seen))
        for (const QString &secret : secrets)
            QVERIFY2(!text.contains(secret), qPrintable(text));
    // At least M01's success, M02's refusal and a row from the failed second run, so the scan
    // above had real rows to check.
    QVERIFY(stored("select * from mail_log").size() >= 3);
}

void TestSendmail::memberQueryAndFeeStatisticsHandOver()
{
    ORL_FRESH_DB(fresh);
    addMembers();
    ScriptedDialogs dialogs;
    {
        Tmemlist query(nullptr, windowContext());
        // The mail button stays off until a search has produced a list.
        QVERIFY(!query.mailButton->isEnabled());
        query.nameEdit->setText("");
        query.searchButtonClick();
        QVERIFY(query.mailButton->isEnabled());
        query.Query1->first();
        // Deletes the first listed member, M01, from the list only. The hand-over must respect the
        // pruned list.
        query.deleteButtonClick(); // the operator prunes the list; M01 stays out
        // Handing over opens "sendmail" through the init hook, which fills m_opened.
        query.mailButtonClick();
    }
    QVERIFY(m_opened);
    QStringList numbers;
    for (const MailRecipient &r : m_opened->recipients())
        numbers << r.number;
    numbers.sort();
    // Sorted because only the set of handed members is checked, not their order.
    QCOMPARE(numbers, QStringList({"M02", "M03", "M04", "M05"}));

    // The annual-fee statistics hand each member with the listed bills; the open window takes them.
    Trelist1 stats(nullptr, windowContext());
    // Limits the statistics to member numbers M01 through M01.
    stats.ComboBox1->setCurrentText("全部");
    stats.Edit3->setText("M01");
    stats.Edit4->setText("M01");
    stats.queryButtonClick();
    dialogs.clear(); // the list offers to print
    stats.Button7Click();
    QCOMPARE(m_opened->recipients().size(), 1);
    QCOMPARE(m_opened->recipients().first().openAmount, 1575);
    // Two bill lines, B1 and B2, joined by one line break.
    QCOMPARE(m_opened->recipients().first().billLines.count('\n'), 1);
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.texts().join("|")));
}

void TestSendmail::receiptMailedAsPdf()
{
    ORL_FRESH_DB(fresh);
    addMembers();
    ScriptedDialogs dialogs;
    mailReceiptOfM01(dialogs);
    QVERIFY(m_opened);
    QCOMPARE(m_opened->recipients().size(), 1);
    // The receipt window hands the subject, its member and the PDF together.
    QCOMPARE(m_opened->subjectEdit->text(), QString("收據 A1151213001"));
    QCOMPARE(m_opened->attachments().size(), 1);
    QCOMPARE(m_opened->attachments().first().fileName, QString("收據A1151213001.pdf"));
    // The attachment is bound to M01, and sending checks that binding against every recipient.
    QCOMPARE(m_opened->attachments().first().member, QString("M01"));
    QVERIFY(m_opened->attachments().first().data.startsWith("%PDF"));
    QCOMPARE(m_opened->attachmentList->count(), 1);

    // The receipt goes to its member alone: with another member added nothing is sent.
    m_opened->setRecipients(loadRecipients(db(), session().company, entries({"M01", "M02"})));
    dialogs.clear();
    m_opened->sendButtonClick();
    // Refused before any run starts, so nothing is sending and nothing is logged.
    QVERIFY(!m_opened->isSending());
    QVERIFY2(dialogs.lastText().contains("附件「收據A1151213001.pdf」只屬於會員 M01, 不能寄給 M02 林春嬌"),
             qPrintable(dialogs.lastText()));
    QCOMPARE(scalar(db(), "select count(*) from mail_log").toInt(), 0);

    // A member without a usable address is not offered the mail: printing goes straight on.
    exec(db(), "update custom set cus_mail = ? where cus_no = 'M01'", {"wrong@@example"});
    Tacctlist2 w(nullptr, windowContext());
    QVERIFY(w.showReceipt("A1151213001"));
    // An empty address is what keeps the window from asking whether to mail the receipt.
    QVERIFY(w.memberMailAddress().isEmpty());
}

void TestSendmail::newListAfterReceipt_data()
{
    QTest::addColumn<QString>("typed");   // the subject the operator writes over the receipt's; empty: none
    QTest::addColumn<int>("answer");      // to "沿用目前的主旨": -1 not asked, 0 No, 1 Yes
    QTest::addColumn<QString>("subject"); // what the window holds with the new list
    QTest::newRow("receipt as handed") << "" << -1 << "";
    QTest::newRow("operator's subject kept") << "十二月會訊" << 1 << "十二月會訊";
    QTest::newRow("operator starts anew") << "十二月會訊" << 0 << "";
}

void TestSendmail::newListAfterReceipt()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, subject);
    ORL_FRESH_DB(fresh);
    addMembers();
    ScriptedDialogs dialogs;
    mailReceiptOfM01(dialogs);
    QVERIFY(m_opened);
    if (!typed.isEmpty())
        m_opened->subjectEdit->setText(typed);
    dialogs.clear();
    if (answer == 1)
        dialogs.answerYes();
    else if (answer == 0)
        dialogs.answerNo();
    Tmemlist query(nullptr, windowContext());
    query.searchButtonClick();
    // The list goes to the mail window still open from the receipt. The question is asked only
    // when the operator changed the receipt's subject.
    query.mailButtonClick(); // to the mail window still open

    QCOMPARE(m_opened->recipients().size(), 5);
    QCOMPARE(dialogs.shown().size(), size_t(answer >= 0 ? 1 : 0));
    if (answer >= 0)
        QVERIFY2(dialogs.lastText().contains("要沿用目前的主旨、內容與附件嗎?"), qPrintable(dialogs.lastText()));
    // In the first row nothing was typed, so the receipt's subject is dropped without asking. The
    // second row keeps the typed subject, and the third clears it.
    QCOMPARE(m_opened->subjectEdit->text(), subject);
    // The receipt's text survives only when the operator chose to keep the current subject and
    // text.
    QCOMPARE(m_opened->textEdit->toPlainText().contains("收據"), answer == 1);
    // Kept or not, the receipt stays with its member.
    QVERIFY(m_opened->attachments().isEmpty());
    QCOMPARE(m_opened->attachmentList->count(), 0);
}

// Builds the test runner's main function, which creates the application object that widgets and
// sockets need.
QTEST_MAIN(TestSendmail)
#include "tst_sendmail.moc"
