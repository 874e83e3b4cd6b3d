/*
 * Tests the SMS wizard from the hand-off file parser through form encoding, request building, the
 * send walk and its failure reports, up to the wizard screen and its database. Pure functions are
 * checked against fixed byte strings. sendWalk is driven either by ScriptedTransport, which
 * replays canned responses in memory, or by CurlTransport against a FakeGateway, whose recorded
 * requests show what really went on the wire. Many tests check that the account from the settings
 * never shows in errors, logs or dialogs, only its masked form. Wizard tests need a fresh database
 * from ORL_FRESH_DB and ScriptedDialogs, which capture message boxes instead of showing them.
 */
#include "fakegateway.h"

#include "core/dataset.h"
#include "core/smsgateway.h"
#include "core/smshandoff.h"
#include "core/sqldialect.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/frmcolordbgrid.h"
#include "smswizard/tsend_sms.h"
#include "support/rows.h"
#include "support/testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace orl;
using namespace orl::test;

namespace {

// Tests check that this full value is absent from reports and that its masked form, the last four
// characters, is present.
const QString kAccount = QStringLiteral("ACCT20240917");

SmsSettings settingsFor(const QByteArray &base)
{
    // The same address fills both base fields, and the other values are fixed, so request bodies
    // and query strings can be compared byte for byte.
    return {QString::fromLatin1(base), QString::fromLatin1(base), kAccount, QStringLiteral("123")};
}

SmsRecipient recipient(const QString &name, const QString &mobile, const QString &text, bool sent = false)
{
    // Every recipient gets the same date and time strings, so encoded send bodies stay constant.
    return {name, mobile, text, QStringLiteral("2024/5/1"), QStringLiteral("09:30:00"), sent};
}

// Answers every request with the given texts in turn (the last one for the rest).
class ScriptedTransport : public HttpTransport
{
public:
    QList<HttpResponse> answers;
    QList<HttpRequest> asked;
    HttpResponse perform(const HttpRequest &request) override
    {
        asked << request;
        // Once one answer is left it is kept, so later requests repeat it. With an empty list,
        // value(0) yields a default response.
        return answers.size() > 1 ? answers.takeFirst() : answers.value(0);
    }
};

HttpResponse ok(const QByteArray &body)
{
    // An empty first field means no transport error; the broken transport below sets it to a
    // message with status 0.
    return {QString(), 200, "text/plain; charset=utf-8", body, "gw"};
}

QStringList logLines(const Tsend_sms &w)
{
    // Empty lines are skipped so comparisons see only the logged entries.
    return w.Memo2->toPlainText().split('\n', Qt::SkipEmptyParts);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed QVERIFY here returns from this helper only; the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestSmsWizard : public QObject
{
    Q_OBJECT

private slots:
    void handoffReader_data();
    void handoffReader();
    void encoding_data();
    void encoding();
    void requestsAsTheGatewayReadsThem();
    void walkSkipsAndStopsAtFirstFailure();
    void refusesTextsOutsideTheCodePage_data();
    void refusesTextsOutsideTheCodePage();
    void gatewayOverHttp();
    void sendRedirects_data();
    void sendRedirects();
    void addressesRefused_data();
    void addressesRefused();
    void selfSignedCertificateRefused();
    void wizardSendsListAndLogs();
    void wizardRefusesMissingSettings();
    void wizardShowsASpacedMobileNumber();
    void commonMessageNumbers();
    void opensExistingDatabaseOnly();
};

void TestSmsWizard::handoffReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected"); // name|mobile|text per recipient

    // Each row holds raw hand-off bytes and the recipients expected from them, one per line that
    // has a mobile.
    QTest::newRow("two fields") << QByteArray("\xA4\xFD\xA4p\xA9\xFA,0912345678,\r\n")
                                << QStringList{"王小明|0912345678|"};
    QTest::newRow("third field") << QByteArray("A,0911,hello,\r\nB,0922,\r\n")
                                 << QStringList{"A|0911|hello", "B|0922|"};
    QTest::newRow("missing last comma loses a character")
        << QByteArray("A,0912345678\r\n") << QStringList{"A|091234567|"};
    QTest::newRow("repeated commas are one") << QByteArray("A,,,0911,,\r\n") << QStringList{"A|0911|"};
    QTest::newRow("quoted comma") << QByteArray("\"Lin, Amy\",0933,'a,b',\r\n") << QStringList{"Lin, Amy|0933|a,b"};
    // Blank lines, a bare \n ending and an entry with an empty mobile all yield nothing.
    QTest::newRow("empty mobile is left out") << QByteArray("A,\r\n\r\nB,0944,\nC,,\n") << QStringList{"B|0944|"};
}

void TestSmsWizard::handoffReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const HandoffEntry &e : parseHandoff(bytes))
        got << e.name + '|' + e.mobile + '|' + e.text;
    QCOMPARE(got, expected);
}

void TestSmsWizard::encoding_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("name") << "王小明" << QByteArray("%A4%FD%A4p%A9%FA");
    // Two characters the CP950 table of ICU gets wrong.
    QTest::newRow("恒碁") << "恒碁" << QByteArray("%F9%DA%F9%D6");
    // Letters are kept and a space becomes '+'. Every other ASCII mark is percent-encoded,
    // including - . _ ~, which URL encoding usually leaves alone.
    QTest::newRow("space and marks") << "a b-c.d_e~*" << QByteArray("a+b%2Dc%2Ed%5Fe%7E%2A");
    QTest::newRow("date") << "2024/5/1 09:30:00" << QByteArray("2024%2F5%2F1+09%3A30%3A00");
    QTest::newRow("empty") << "" << QByteArray();
}

void TestSmsWizard::encoding()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, encoded);
    QCOMPARE(formEncode(value), encoded);
    // Every row must also fit the code page, so the encoding rows double as code page checks; the
    // empty string fits too.
    QVERIFY(fitsCodePage(value));
}

void TestSmsWizard::requestsAsTheGatewayReadsThem()
{
    const SmsSettings s = settingsFor("https://send.example.tw/");
    // The body is compared as exact bytes, because parameter order, the repeated account value and
    // the code page encoding all reach the gateway as built.
    const HttpRequest send = sendRequest(s, recipient("王小明", "0912345678", "明天 9:00 上課"));
    QCOMPARE(send.method, QByteArray("POST"));
    QCOMPARE(send.url, QByteArray("https://send.example.tw/STANDARD/SMS.ASP"));
    QCOMPARE(send.body, QByteArray("rvg2c=123&vw2a=ftxjvtaa&yhy=ACCT20240917&dc2a=ACCT20240917&movetel=0912345678"
                                   "&name=%A4%FD%A4p%A9%FA&bf=2024%2F5%2F1+09%3A30%3A00"
                                   "&sb=%A9%FA%A4%D1+9%3A00+%A4W%BD%D2"));
    // The empty field still yields "fax=", and the query ends with '&'; both stay in the expected
    // URL.
    const HttpRequest balance = balanceRequest(s, {"Orlenta 協會", "12345678", "02-1234", "", "台北市"});
    QCOMPARE(balance.method, QByteArray("GET"));
    QCOMPARE(balance.url, QByteArray("https://send.example.tw/STANDARD/SMS5H.ASP?rvg2c=123&vw2a=ftxjvtaa"
                                     "&yhy=ACCT20240917&dc2a=ACCT20240917&at=Orlenta+%A8%F3%B7%7C&w1=12345678"
                                     "&tel=02%2D1234&fax=&add=%A5x%A5%5F%A5%AB&"));
    const QByteArray page = pageAddress(s, "/STANDARD/MTMK.asp");
    QCOMPARE(page, QByteArray("https://send.example.tw/STANDARD/MTMK.asp?rvg2c=123&vw2a=ftxjvtaa"
                              "&yhy=ACCT20240917&dc2a=ACCT20240917&"));
    // A strict QUrl round trip that changes nothing shows the page address is already fully
    // encoded, so a browser sends the same bytes.
    QCOMPARE(QUrl::fromEncoded(page, QUrl::StrictMode).toEncoded(), page);
    QCOMPARE(smsDate(QDate(2024, 5, 1)), QString("2024/5/1"));
    QCOMPARE(smsTime(QTime(9, 30)), QString("09:30:00"));
    QCOMPARE(shownAccount(kAccount), QString("****0917"));
}

void TestSmsWizard::walkSkipsAndStopsAtFirstFailure()
{
    const SmsSettings s = settingsFor("https://gw.example.tw");
    // B has no mobile, C has no text and D is already sent, so the walk skips them. A and E
    // succeed, and F gets the 500.
    const QList<SmsRecipient> list{recipient("A", "0911", "hi"), recipient("B", "", "hi"),
                                   recipient("C", "0933", ""),   recipient("D", "0944", "hi", true),
                                   recipient("E", "0955", "hi"), recipient("F", "0966", "hi"),
                                   recipient("G", "0977", "hi")};
    ScriptedTransport t;
    // The third answer is also the last, so it would repeat for later requests; the walk stops at
    // F before that matters.
    t.answers = {ok("OK1"), ok("OK2"), {QString(), 500, "text/plain", "ACCT20240917 busy", "gw.example.tw"}};
    QStringList answers;
    const SendOutcome out =
        sendWalk(t, s, list, [&](int i, const QString &answer) { answers << list[i].name + ':' + answer; });
    QCOMPARE(answers, (QStringList{"A:OK1", "E:OK2"}));
    QCOMPARE(t.asked.size(), 3); // A, E and F; nothing after the failure
    QCOMPARE(out.sent, 2);
    // failedAt indexes the full list, skipped entries included: F is the seventh entry's neighbour
    // at index 5, the sixth entry.
    QCOMPARE(out.failedAt, 5);
    QVERIFY2(out.error.contains("F (0966)") && out.error.contains("gw.example.tw") && out.error.contains("500"),
             qPrintable(out.error));

    // A transport failure stops it too; the account never shows in what is reported.
    ScriptedTransport broken;
    // Status 0 with a message stands for a connection failure. The message holds the account,
    // which the report must mask.
    broken.answers = {{QString("connect to ACCT20240917 failed"), 0, {}, {}, "gw.example.tw"}};
    const SendOutcome down = sendWalk(broken, s, list, {});
    QCOMPARE(broken.asked.size(), 1);
    // A is the first entry, so the walk fails at index 0 after a single request.
    QCOMPARE(down.failedAt, 0);
    QVERIFY(!down.error.contains(kAccount));
    QVERIFY(down.error.contains("****0917"));
}

void TestSmsWizard::refusesTextsOutsideTheCodePage_data()
{
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // what the refusal must show; empty: none
    // Each row puts the tested mobile and text on recipient B. The other recipients must never
    // cause a refusal on their own.
    QTest::newRow("fits") << "0922"
                          << "好, 明天見"
                          << "";
    QTest::newRow("basic plane") << "0922"
                                 << "李堃來電"
                                 << "「堃」";
    QTest::newRow("emoji") << "0922"
                           << "生日快樂😀"
                           << "「😀」";
    QTest::newRow("beyond the basic plane") << "0922"
                                            << "𠀋先生"
                                            << "「𠀋」";
    // A text of 255 characters is allowed and one of 256 is refused, with the limit named in the
    // message.
    QTest::newRow("too long") << "0922" << QString(256, 'x') << "255";
    QTest::newRow("longest") << "0922" << QString(255, 'x') << "";
    QTest::newRow("space after the number") << "0922 "
                                            << "好"
                                            << "「0922 」有空白";
    QTest::newRow("space inside the number") << "0922 333"
                                             << "好"
                                             << "「0922 333」有空白";
    // A spaced mobile is not refused when the text is empty, as the walk skips entries without
    // text.
    QTest::newRow("spaces but no text") << "0922 "
                                        << ""
                                        << "";
}

void TestSmsWizard::refusesTextsOutsideTheCodePage()
{
    QFETCH(QString, mobile);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // C has no mobile and D is already sent, so their text outside the code page and D's spaced
    // number must be ignored.
    const QString why = sendRefusal({recipient("A", "0911", "好"), recipient("B", mobile, text),
                                     recipient("C", "", "堃"), recipient("D", "0944 ", "堃", true)});
    if (shown.isEmpty()) {
        QCOMPARE(why, QString());
        return;
    }
    // The refusal must start with B's name and number and quote the offending part. It must
    // contain no replacement character, which would mean a character was lost in conversion.
    QVERIFY2(why.startsWith(QStringLiteral("B (%1) ").arg(mobile)) && why.contains(shown) &&
                 !why.contains(QChar(0xFFFD)),
             qPrintable(why));
}

void TestSmsWizard::gatewayOverHttp()
{
    FakeGateway gw;
    gw.answer([&gw](const Received &r) -> Reply {
        // Routing is by path: /old/ redirects the balance query, the balance page answers in the
        // code page, and everything else gets a plain OK.
        if (r.target.startsWith("/old/"))
            return {302, {}, "text/plain", gw.base() + "/STANDARD/SMS5H.ASP?moved=1&"};
        if (r.target.startsWith("/STANDARD/SMS5H.ASP"))
            return {200, "\xB3\xD1\xBE\x6C 42", "text/html"}; // code page 950 without a charset
        return {200, "OK", "text/plain; charset=utf-8"};
    });
    CurlTransport curl;
    const SmsSettings s = settingsFor(gw.base());
    const SendOutcome out = sendWalk(curl, s, {recipient("王小明", "0912345678", "上課")}, {});
    QCOMPARE(out.error, QString());
    QCOMPARE(out.sent, 1);
    const BalanceOutcome balance = queryBalance(curl, s, {"T", "1", "2", "3", "a b"});
    QCOMPARE(balance.error, QString());
    // The answer must be decoded from the code page even though the reply names no charset.
    QCOMPARE(balance.answer, QString("剩餘 42"));

    SmsSettings moved = s;
    moved.accountBase = QString::fromLatin1(gw.base() + "/old");
    // With the account base moved under /old, the query follows the 302 and reads the answer at
    // its target.
    QCOMPARE(queryBalance(curl, moved, {}).answer, QString("剩餘 42"));

    const QList<Received> got = gw.received();
    // Four requests: the send, the balance query, and the moved query plus its follow-up.
    QCOMPARE(got.size(), 4);
    QCOMPARE(got[0].method, QByteArray("POST"));
    QCOMPARE(got[0].target, QByteArray("/STANDARD/SMS.ASP"));
    QCOMPARE(got[0].headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(got[0].body, sendRequest(s, recipient("王小明", "0912345678", "上課")).body);
    QCOMPARE(got[1].method, QByteArray("GET"));
    QCOMPARE(got[1].target, QByteArray("/STANDARD/SMS5H.ASP?rvg2c=123&vw2a=ftxjvtaa&yhy=ACCT20240917"
                                       "&dc2a=ACCT20240917&at=T&w1=1&tel=2&fax=3&add=a+b&"));
    // The GET balance query carries the form content type as well.
    QCOMPARE(got[1].headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(got[2].target.startsWith("/old/STANDARD/SMS5H.ASP?"));
    // The follow-up uses the Location target as given, without the account parameters added again.
    QCOMPARE(got[3].target, QByteArray("/STANDARD/SMS5H.ASP?moved=1&"));
}

void TestSmsWizard::sendRedirects_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sent"); // followed with the message, and sent
    // 301, 302 and 303 may turn a POST into a GET, so they are refused. 307 and 308 keep the
    // method and body, so they are followed.
    QTest::newRow("301") << 301 << false;
    QTest::newRow("302") << 302 << false;
    QTest::newRow("303") << 303 << false;
    QTest::newRow("307") << 307 << true;
    QTest::newRow("308") << 308 << true;
}

void TestSmsWizard::sendRedirects()
{
    QFETCH(int, status);
    QFETCH(bool, sent);
    FakeGateway gw;
    // The moved page answers "OK" to anything, as a gateway's front page might.
    gw.answer([&](const Received &r) -> Reply {
        // Only targets under /STANDARD/ redirect. The Location carries the account in its query,
        // so the error text can be checked for leaking it.
        if (r.target.startsWith("/STANDARD/"))
            return {status, {}, "text/plain", gw.base() + "/moved/SMS.ASP?yhy=" + kAccount.toLatin1()};
        return {200, "OK", "text/plain; charset=utf-8"};
    });
    CurlTransport curl;
    const SmsSettings s = settingsFor(gw.base());
    const QList<SmsRecipient> list{recipient("王小明", "0912345678", "上課"), recipient("B", "0922", "上課")};
    QStringList answers;
    const SendOutcome out = sendWalk(curl, s, list, [&](int i, const QString &a) { answers << list[i].name + a; });
    const QList<Received> got = gw.received();
    if (sent) {
        QCOMPARE(out.error, QString());
        QCOMPARE(answers, (QStringList{"王小明OK", "BOK"}));
        // Each of the two recipients takes the redirect and then the followed POST, which gives
        // four requests.
        QCOMPARE(got.size(), 4);
        QCOMPARE(got[1].method, QByteArray("POST"));
        QVERIFY(got[1].target.startsWith("/moved/SMS.ASP"));
        QCOMPARE(got[1].body, sendRequest(s, list[0]).body);
        return;
    }
    // Not followed: a GET would carry no message, and its "OK" would claim a sending.
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].method, QByteArray("POST"));
    QCOMPARE(out.sent, 0);
    // The first recipient fails, so the second is never tried.
    QCOMPARE(out.failedAt, 0);
    QVERIFY(answers.isEmpty());
    // The error names the recipient, the status and the Location path, but leaves out the account
    // from the Location query.
    QVERIFY2(out.error.contains("王小明 (0912345678)") && out.error.contains(QString::number(status)) &&
                 out.error.contains("/moved/SMS.ASP") && !out.error.contains(kAccount),
             qPrintable(out.error));
}

void TestSmsWizard::addressesRefused_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("redirect"); // where the local gateway sends the request on
    // An empty base means the local gateway's own address. An empty redirect means the gateway is
    // never reached, and "self" sends every request back to the gateway.
    QTest::newRow("plain http elsewhere") << QByteArray("http://192.0.2.10") << QByteArray();
    QTest::newRow("redirect to plain http elsewhere") << QByteArray() << QByteArray("http://192.0.2.10/x");
    QTest::newRow("endless redirects") << QByteArray() << QByteArray("self");
}

void TestSmsWizard::addressesRefused()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, redirect);
    FakeGateway gw;
    gw.answer([&](const Received &) -> Reply {
        // 307: the send follows it, each hop checked as the first address was.
        return {307, {}, "text/plain", redirect == "self" ? gw.base() + "/again" : redirect};
    });
    CurlTransport curl;
    QElapsedTimer timer;
    timer.start();
    const SendOutcome out =
        sendWalk(curl, settingsFor(base.isEmpty() ? gw.base() : base), {recipient("A", "0911", "hi")}, {});
    // Five seconds bounds the run: a refused address must fail at once rather than wait for a
    // connection timeout.
    QVERIFY(timer.elapsed() < 5000); // refused, not tried
    QCOMPARE(out.sent, 0);
    QVERIFY(!out.error.isEmpty());
    QVERIFY(!out.error.contains(kAccount));
    // Endless redirects reach the gateway once plus once per allowed redirect. A refused first
    // address never reaches it, and a redirect to plain http elsewhere reaches it once.
    QCOMPARE(gw.received().size(), redirect == "self" ? 1 + CurlTransport::kMaxRedirects : redirect.isEmpty() ? 0 : 1);
}

void TestSmsWizard::selfSignedCertificateRefused()
{
    FakeGateway gw(true);
    gw.answer([](const Received &) { return Reply{200, "OK"}; });
    CurlTransport curl;
    // The address is built here because base() always starts with http.
    const QByteArray base = "https://127.0.0.1:" + QByteArray::number(gw.port());
    const SendOutcome out = sendWalk(curl, settingsFor(base), {recipient("A", "0911", "hi")}, {});
    QCOMPARE(out.sent, 0);
    QVERIFY2(out.error.contains("127.0.0.1"), qPrintable(out.error));
    // Nothing is recorded, because the failed handshake ends the connection before the server
    // hands it over.
    QVERIFY(gw.received().isEmpty());
}

void TestSmsWizard::wizardSendsListAndLogs()
{
    ORL_FRESH_DB(fresh);
    // Another program's row in the shared scratch table must survive the wizard's use of it.
    insertRow(fresh->db(), "ptemp", {{"P00", "別的程式"}, {"P01", "0900"}});
    // The company number must reach the balance query as w1, which is checked below.
    exec(fresh->db(), "update company set comp_ivno = '12345678'");
    FakeGateway gw;
    gw.answer([](const Received &r) -> Reply {
        if (r.target.startsWith("/STANDARD/SMS5H.ASP"))
            return {200, "1000"};
        // Putting the account in the reply for the second number checks that logged answers are
        // masked.
        return {200, r.body.contains("0922") ? QByteArray("OK ACCT20240917") : QByteArray("OK")};
    });
    // The third line has no mobile, so only two recipients are loaded.
    writeFile(fresh->folder() + "/smsquill.txt", "\xA4\xFD\xA4p\xA9\xFA,0911,\r\nB,0922,\r\nC,,\r\n");
    ScriptedDialogs dialogs;
    Tsend_sms w(settingsFor(gw.base()));
    QVERIFY(w.FormCreate());
    w.start(fresh->folder());
    w.waitIdle();
    QCOMPARE(w.recipients().size(), 2);
    QCOMPARE(w.recipients()[0].name, QString("王小明"));
    QCOMPARE(w.recipients()[0].date, smsDate(QDate::currentDate()));
    // The log shows the masked account and the balance answer, one line each.
    QCOMPARE(logLines(w), (QStringList{"客戶代號:****0917", "剩餘通數:1000"}));
    QVERIFY(gw.received()[0].target.contains("w1=12345678&"));

    w.Memo1->setPlainText("週六 9:00 上課");
    // Fill must come before send, because recipients from the hand-off file have no text and would
    // be skipped.
    w.fillButtonClick();
    w.sendButtonClick();
    // Busy is checked right after the click, while the walk is still running.
    QVERIFY(w.isBusy()); // off the screen's thread
    w.waitIdle();
    QCOMPARE(logLines(w).mid(2),
             (QStringList{"發送門號:0911", "發送結果:OK", "發送門號:0922", "發送結果:OK ****0917"}));
    QVERIFY(dialogs.shown().empty());
    // One balance query plus two sends.
    QCOMPARE(gw.received().size(), 3);

    // Everyone was sent: a second press asks, and No sends nothing.
    w.sendButtonClick();
    QCOMPARE(dialogs.lastText(), QString("名單都已發送過, 要全部再發送一次嗎?"));
    w.waitIdle();
    // Answering No leaves the request count where it was.
    QCOMPARE(gw.received().size(), 3);

    // The shared scratch table is left as it was.
    QCOMPARE(stored(fresh->db(), "select P00, P01 from ptemp"), QStringList{"別的程式|0900"});

    // A failure stops the walk with a message naming recipient and host, and no account.
    gw.answer([](const Received &) { return Reply{503, "down"}; });
    // Yes resends the whole list. The 503 for the first recipient stops it, so only one more
    // request arrives.
    dialogs.answerYes();
    w.sendButtonClick();
    w.waitIdle();
    QCOMPARE(gw.received().size(), 4);
    QVERIFY2(dialogs.lastText().contains("王小明 (0911)") && dialogs.lastText().contains("127.0.0.1"),
             qPrintable(dialogs.lastText()));
    QVERIFY(!w.Memo2->toPlainText().contains(kAccount));
    for (const QString &text : dialogs.texts())
        QVERIFY(!text.contains(kAccount));

    // The pages carry the four gateway parameters only.
    QList<QUrl> opened;
    // The opener is replaced so the pages are recorded instead of opened, and it is reset
    // afterwards for later tests.
    setPageOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    w.topUpButtonClick();
    w.detailButton->click();
    setPageOpener({});
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened[0].toEncoded(), pageAddress(settingsFor(gw.base()), "/STANDARD/MTMK.asp"));
    // Only the path of the second page is checked.
    QCOMPARE(opened[1].path(), QString("/STANDARD/TVRVRE_A.ASP"));
}

void TestSmsWizard::wizardRefusesMissingSettings()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    SmsSettings s = settingsFor("https://gw.example.tw");
    s.account.clear();
    Tsend_sms w(s);
    QVERIFY(w.FormCreate());
    w.start(fresh->folder()); // no hand-off file
    // The single dialog is for the missing hand-off file; the missing account is reported only
    // when a button needs it.
    QCOMPARE(dialogs.shown().size(), size_t(1));
    QVERIFY(w.recipients().isEmpty());
    w.sendButtonClick();
    // The message names the settings key to fill in.
    QVERIFY2(dialogs.lastText().contains("sms/account"), qPrintable(dialogs.lastText()));
    w.balanceButtonClick();
    QVERIFY2(dialogs.lastText().contains("sms/account"), qPrintable(dialogs.lastText()));
    // Neither button starts background work without an account.
    QVERIFY(!w.isBusy());
}

void TestSmsWizard::wizardShowsASpacedMobileNumber()
{
    ORL_FRESH_DB(fresh);
    FakeGateway gw;
    gw.answer([](const Received &) { return Reply{200, "OK"}; });
    // The mobile has both an inner and a trailing space.
    writeFile(fresh->folder() + "/smsquill.txt", "A,0911 222 ,\r\n");
    ScriptedDialogs dialogs;
    Tsend_sms w(settingsFor(gw.base()));
    QVERIFY(w.FormCreate());
    w.start(fresh->folder());
    w.waitIdle();
    w.Memo1->setPlainText("上課");
    w.fillButtonClick();
    w.sendButtonClick();
    w.waitIdle();
    // Sent as typed it would not be the number shown; the operator is told instead.
    QVERIFY2(dialogs.lastText().contains("A (0911 222 ) 的手機號碼「0911 222 」有空白"),
             qPrintable(dialogs.lastText()));
    QCOMPARE(gw.received().size(), 1); // the balance query only
}

void TestSmsWizard::commonMessageNumbers()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    Tsend_sms w(settingsFor("https://gw.example.tw"));
    QVERIFY(w.FormCreate());
    w.commonButtonClick();
    QVERIFY(w.Panel1->isVisibleTo(&w));
    QTest::keyClick(w.smsGrid->DBGrid1, Qt::Key_Down); // a new row in the empty list
    // Key Down on the empty grid starts an insert.
    QCOMPARE(w.smsQuery->state(), Dataset::State::Insert);
    w.smsQuery->setValue("sms_memo", "明天上課");
    w.smsQuery->append(); // left empty: dropped
    w.saveButtonClick();
    // Another workstation stores one meanwhile; the next new message follows it.
    insertRow(fresh->otherConnection("other"), "sms", {{"sms_no", 7}, {"sms_memo", "別台"}});
    w.smsQuery->append();
    w.smsQuery->setValue("sms_memo", "繳費提醒");
    w.saveButtonClick();
    // The new number is one above the highest stored, 7 + 1 = 8, not one above the wizard's own
    // last number, which would give 2.
    QCOMPARE(stored(fresh->db(), "select sms_no, sms_memo from sms order by sms_no"),
             (QStringList{"1|明天上課", "7|別台", "8|繳費提醒"}));
    w.commonButtonClick();
    // After reopening, the current row is the message saved last.
    QCOMPARE(w.smsQuery->text("sms_memo"), QString("繳費提醒"));
    w.useButtonClick();
    QCOMPARE(w.Memo1->toPlainText(), QString("繳費提醒"));
    // Using a message also closes the panel.
    QVERIFY(!w.Panel1->isVisibleTo(&w));
    QVERIFY(dialogs.shown().empty());
}

void TestSmsWizard::opensExistingDatabaseOnly()
{
    QTemporaryDir dir;
    // The link names a database folder under the temporary directory, and that folder does not
    // exist.
    writeFile(dir.filePath("link.txt"), "2,localhost,basedb,sa,,.\\image\\,.\\database\\,,\\temp\\,\r\n");
    QString error;
    QVERIFY(!openWizardDatabase(dir.path(), &error));
    QVERIFY(!error.isEmpty());
    // A failed open must not create the folder.
    QVERIFY(!QFileInfo::exists(dir.filePath("database")));
    // A directory without link.txt fails as well.
    QVERIFY(!openWizardDatabase(dir.filePath("none"), &error));
}

QTEST_MAIN(TestSmsWizard)
#include "tst_smswizard.moc"
