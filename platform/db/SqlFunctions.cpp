#include "platform/db/SqlFunctions.h"

#include "platform/text/Round.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include <QVariant>
#include <cstring>

namespace db {

namespace {

void roundFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const double x = sqlite3_value_double(argv[0]);
    const int d = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    sqlite3_result_double(ctx, R(x, d));
}

// Part of a "yyyy-MM-dd[ HH:mm:ss]" text: start and length of the field.
template <int Start, int Len>
void datePartFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!text || std::strlen(text) < static_cast<size_t>(Start + Len)) {
        sqlite3_result_null(ctx);
        return;
    }
    int v = 0;
    for (int i = Start; i < Start + Len; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            sqlite3_result_null(ctx);
            return;
        }
        v = v * 10 + (text[i] - '0');
    }
    sqlite3_result_int(ctx, v);
}

}  // namespace

bool registerSqlFunctions(const QSqlDatabase& database) {
    QVariant h = database.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    auto* handle = *static_cast<sqlite3* const*>(h.constData());
    if (!handle)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    bool ok = true;
    ok &= sqlite3_create_function(handle, "R", 2, flags, nullptr, roundFn, nullptr, nullptr) ==
          SQLITE_OK;
    ok &= sqlite3_create_function(handle, "R", 1, flags, nullptr, roundFn, nullptr, nullptr) ==
          SQLITE_OK;
    ok &= sqlite3_create_function(handle, "year", 1, flags, nullptr, datePartFn<0, 4>, nullptr,
                                  nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function(handle, "month", 1, flags, nullptr, datePartFn<5, 2>, nullptr,
                                  nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function(handle, "day", 1, flags, nullptr, datePartFn<8, 2>, nullptr,
                                  nullptr) == SQLITE_OK;
    return ok;
}

}  // namespace db
