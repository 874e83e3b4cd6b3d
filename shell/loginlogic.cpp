/*
 * Holds the login rules over one database connection and one QSettings store. The dialog fills its
 * lists from companies, stores and users and its boxes from prefill. logIn then checks the user,
 * company, service login and password in that order, and only on success does finish write the
 * registry and the session. The company's comp_no counter is raised before the password is
 * checked, so failed attempts count too. offerFirstCompany creates the first company inside a
 * transaction when the database has none.
 */
#include "loginlogic.h"

#include "core/password.h"
#include "core/referencedata.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "framework/dialogs.h"

#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>

namespace orl {

namespace {

// Takes the query by value and reads column 0 of each row; no rows give an empty list.
QStringList column(QSqlQuery q)
{
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

LoginLogic::LoginLogic(QSqlDatabase db, QSettings &registry)
    : m_db(db)
    , m_registry(registry)
{
}

LoginInput LoginLogic::prefill() const
{
    LoginInput in;
    in.user = m_registry.value(QStringLiteral("user")).toString();
    in.company = m_registry.value(QStringLiteral("comp")).toString();
    in.store = m_registry.value(QStringLiteral("store")).toString();
    return in;
}

QStringList LoginLogic::companies() const
{
    return column(exec(m_db, QStringLiteral("select comp_name from company order by rid")));
}

QStringList LoginLogic::stores(const QString &company) const
{
    return column(exec(m_db, QStringLiteral("select store_no from store where comp = ? order by store_no"), {company}));
}

QStringList LoginLogic::users(const QString &company) const
{
    return column(exec(m_db, QStringLiteral("select user_no from account where comp = ? order by user_name, user_no"),
                       {company}));
}

QString LoginLogic::serviceUser() const
{
    const QString user = m_registry.value(QLatin1String(kServiceUserKey)).toString().trimmed();
    const QString hash = m_registry.value(QLatin1String(kServicePasswordKey)).toString();
    // The service login stays off unless the stored password passes isPasswordHash. A blank or
    // whitespace-only user also turns it off after trimming.
    return isPasswordHash(hash) ? user : QString();
}

bool LoginLogic::isServiceLogin(const LoginInput &input) const
{
    // A password anyone could guess (such as today's date) never opens it: only the hash does.
    const QString user = serviceUser();
    return !user.isEmpty() && input.user == user &&
           verifyPassword(m_registry.value(QLatin1String(kServicePasswordKey)).toString(), input.password).ok;
}

bool LoginLogic::countLogin(const QString &company)
{
    QSqlQuery q = exec(m_db, QStringLiteral("select comp_no from company where comp_name = ?"), {company});
    // No company of that name returns false, which logIn reports as a wrong company.
    if (!q.next())
        return false;
    const QString stored = q.value(0).toString().trimmed();
    // The counter goes up by one, and a blank value counts as 1. So blank becomes 2, "7" becomes
    // 8, and non-numeric text (toInt gives 0) becomes 1.
    const int count = (stored.isEmpty() ? 1 : stored.toInt()) + 1;
    exec(m_db, QStringLiteral("update company set comp_no = ? where comp_name = ?"), {QString::number(count), company});
    return true;
}

QString LoginLogic::offerFirstCompany(QWidget *parent)
{
    const QString title = QStringLiteral("建立公司");
    // The name limit comes from the schema's column width, so the check follows the table
    // definition.
    const int width = findTable(QStringLiteral("company"))->column(QStringLiteral("comp_name"))->width;
    QString proposal = initialCompanyName();
    for (;;) {
        const std::optional<QString> typed = dialogs().input(
            parent, title,
            QStringLiteral("資料庫中還沒有任何公司.\n請輸入第一家公司的名稱 (同時建立管理者 admin 與倉庫「總倉」):"),
            proposal, false);
        if (!typed)
            return QString();
        const QString name = typed->trimmed();
        if (name.isEmpty() || name.size() > width) {
            dialogs().message(parent, QStringLiteral("資料錯誤"),
                              QStringLiteral("公司名稱必須是 1 到 %1 個字!").arg(width), MsgIcon::Error);
            // A name that is too long is offered again cut to the limit. With width 10, a
            // 12-character name comes back as its first 10.
            proposal = name.left(width);
            continue;
        }
        try {
            TransactionGuard guard(m_db);
            createFirstCompany(m_db, name);
            // The commit is reached only if createFirstCompany returns without throwing. The name
            // is returned only after that.
            guard.commit();
        } catch (const DbError &e) {
            dialogs().message(parent, QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
            return QString();
        }
        return name;
    }
}

LoginLogic::Result LoginLogic::logIn(const LoginInput &input, QWidget *parent)
{
    if (input.user.isEmpty()) {
        dialogs().message(parent, QString(), QStringLiteral("\n\r請輸入使用者名稱!"), MsgIcon::None);
        return {Outcome::EmptyUser, Focus::User};
    }
    try {
        // The company is counted before the password is checked, so every attempt with an existing
        // company raises its counter.
        if (!countLogin(input.company)) {
            dialogs().message(parent, QStringLiteral("資料錯誤"), QStringLiteral("公司選擇錯誤!"), MsgIcon::Error);
            return {Outcome::WrongCompany, Focus::Company};
        }
        // The service login skips the account table and password setup. finish is called with
        // service true, so loginUserNo keeps its earlier value.
        if (isServiceLogin(input)) {
            finish(input, true);
            return {Outcome::ServiceLogin, Focus::None};
        }

        QSqlQuery q = exec(m_db, QStringLiteral("select user_pas from account where comp = ? and user_no = ?"),
                           {input.company, input.user});
        const bool found = q.next();
        const QString stored = found ? q.value(0).toString() : QString();
        // An unknown user is not verified; it gets a default-built check.
        const PasswordCheck check = found ? verifyPassword(stored, input.password) : PasswordCheck{};
        if (!check.ok) {
            dialogs().message(parent, QString(), QStringLiteral("\n\r使用者名稱或密碼錯誤!請重新輸入!"),
                              MsgIcon::Warning);
            return {Outcome::WrongPassword, Focus::Password};
        }
        // The stored hash is rewritten from the password just typed when the check asks for an
        // upgrade.
        if (check.upgrade)
            storePassword(input, input.password);
        // An account with an empty stored password must set one. Cancelling returns before finish,
        // so the registry and session stay unchanged.
        if (stored.isEmpty() && !askNewPassword(input, parent))
            return {Outcome::PasswordNotSet, Focus::Password};
        finish(input, false);
        return {Outcome::LoggedIn, Focus::None};
    } catch (const DbError &e) {
        dialogs().message(parent, QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
        return {Outcome::Failed, Focus::None};
    }
}

bool LoginLogic::askNewPassword(const LoginInput &input, QWidget *parent)
{
    const QString title = QStringLiteral("設定密碼");
    // The loop ends only when two equal, non-empty entries are given, or when either prompt is
    // cancelled.
    for (;;) {
        const std::optional<QString> first =
            dialogs().input(parent, title, QStringLiteral("此帳號尚未設定密碼, 請設定新密碼:"), QString(), true);
        if (!first)
            return false;
        if (first->isEmpty()) {
            dialogs().message(parent, title, QStringLiteral("\n\r密碼不可空白!"), MsgIcon::Warning);
            continue;
        }
        const std::optional<QString> again =
            dialogs().input(parent, title, QStringLiteral("請再輸入一次新密碼:"), QString(), true);
        if (!again)
            return false;
        if (*again != *first) {
            dialogs().message(parent, title, QStringLiteral("\n\r兩次輸入的密碼不相同!請重新輸入!"), MsgIcon::Warning);
            continue;
        }
        storePassword(input, *first);
        return true;
    }
}

void LoginLogic::storePassword(const LoginInput &input, const QString &password)
{
    exec(m_db, QStringLiteral("update account set user_pas = ? where comp = ? and user_no = ?"),
         {hashPassword(password), input.company, input.user});
}

void LoginLogic::finish(const LoginInput &input, bool service)
{
    m_registry.setValue(QStringLiteral("user"), input.user);
    m_registry.setValue(QStringLiteral("comp"), input.company);
    m_registry.setValue(QStringLiteral("store"), input.store);
    // sync writes the values out at once instead of waiting for QSettings to do it later.
    m_registry.sync();

    // The session takes the values this login checked, not what the registry holds afterwards.
    Session &s = session();
    s.company = input.company;
    s.userNo = input.user;
    // Rights checks use loginUserNo, so a service login keeps the rights of whoever logged in
    // before it.
    if (!service)
        s.loginUserNo = input.user;
    s.userName = scalar(m_db, QStringLiteral("select user_name from account where user_no = ? and comp = ?"),
                        {input.user, input.company})
                     .toString();
    // A service user without an account row is shown by its typed name.
    if (s.userName.isEmpty() && service)
        s.userName = input.user;
    QSqlQuery q = exec(m_db, QStringLiteral("select * from company where comp_name = ?"), {input.company});
    // A missing company row leaves an empty record instead of the previous one.
    s.companyRow = q.next() ? q.record() : QSqlRecord();
}

} // namespace orl
