#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSettings;
class QWidget;

namespace orl {

// What the operator typed into the login dialog.
struct LoginInput {
    QString company;
    QString store;
    QString user;
    QString password;
};

// The login's rules: the lists of the dialog, the checks of "登入" with their messages, the
// registry values and the session values of a successful login.
class LoginLogic
{
public:
    enum class Outcome { EmptyUser, WrongCompany, WrongPassword, PasswordNotSet, LoggedIn, ServiceLogin, Failed };
    enum class Focus { None, User, Company, Password };
    struct Result {
        Outcome outcome = Outcome::Failed;
        Focus focus = Focus::None;
        bool accepted() const { return outcome == Outcome::LoggedIn || outcome == Outcome::ServiceLogin; }
    };

    // registry: where "user", "comp" and "store" are kept between runs; it also carries the
    // service login's settings.
    LoginLogic(QSqlDatabase db, QSettings &registry);

    LoginInput prefill() const;
    QStringList companies() const;
    QStringList stores(const QString &company) const;
    // User numbers of the company, ordered by display name.
    QStringList users(const QString &company) const;

    // A database without any company can't be logged into: asks for the first company's name and
    // creates it with its "admin" and main warehouse. Returns the name, empty when none was created.
    QString offerFirstCompany(QWidget *parent = nullptr);

    // "登入": every check in order, with its message through the dialog service. On success the
    // registry and the session hold the login. parent: the dialog the messages belong to.
    Result logIn(const LoginInput &input, QWidget *parent = nullptr);

    // The service login: off unless the settings name its user and hold a hash of its password.
    static constexpr const char *kServiceUserKey = "service_user";
    static constexpr const char *kServicePasswordKey = "service_password";
    // Empty while the service login is off.
    QString serviceUser() const;

private:
    bool isServiceLogin(const LoginInput &input) const;
    bool countLogin(const QString &company);
    // An account without a password gets one before the main window opens; false if the
    // operator gave none.
    bool askNewPassword(const LoginInput &input, QWidget *parent);
    void storePassword(const LoginInput &input, const QString &password);
    void finish(const LoginInput &input, bool service);

    QSqlDatabase m_db;
    QSettings &m_registry;
};

} // namespace orl
