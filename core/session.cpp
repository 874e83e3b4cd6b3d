/*
 * Hands out the run's single Session, built on first call.
 */
#include "session.h"

namespace orl {

Session &Session::instance()
{
    static Session s;
    return s;
}

} // namespace orl
