// Prints the settings line of the service login's password, hashed, for a password read from the
// standard input: hashpassword < file. The line goes under [General] in kavro.conf as printed:
// the hash holds commas, and unquoted the settings would read it as a list, never as the hash.
#include "core/password.h"

#include <QTextStream>

int main()
{
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (password.isEmpty()) {
        QTextStream(stderr) << "hashpassword: no password on the standard input" << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "service_password=\"" << orl::hashPassword(password) << '"' << Qt::endl;
    return 0;
}
