/*
 * Keeps the program's single LoginContext as a function-local static, built on the first Login()
 * call.
 */
#include "base/LoginContext.h"

LoginContext& Login() {
    static LoginContext ctx;
    return ctx;
}
