// Prints the password hash of a line read from the standard input, for the settings that hold
// one (the service login's "service_password"): hashpassword < file
#include "core/password.h"

#include <QTextStream>

int main()
{
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (password.isEmpty())
        return 1;
    QTextStream(stdout) << orl::hashPassword(password) << Qt::endl;
    return 0;
}
