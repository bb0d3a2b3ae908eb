#include "platform/db/SqlFunctions.h"

#include "platform/text/Round.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include <QVariant>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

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

// sums_by's running sums: the keys in the order first met, each with its sums. Few keys (kinds
// of row), so a key is found by a look along them.
struct KeySums {
    std::vector<std::string> keys;
    std::vector<std::vector<double>> sums;
};

// The aggregate's slot for its running sums (zeroed by SQLite when first made); null when
// SQLite has no memory, or when make is false and no row came.
KeySums** keySumsSlot(sqlite3_context* ctx, bool make) {
    return static_cast<KeySums**>(sqlite3_aggregate_context(ctx, make ? sizeof(KeySums*) : 0));
}

void sumsByStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 1) {
        sqlite3_result_error(ctx, "sums_by takes a key", -1);
        return;
    }
    KeySums** slot = keySumsSlot(ctx, true);
    if (!slot) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string_view key(text ? text : "",
                               text ? static_cast<size_t>(sqlite3_value_bytes(argv[0])) : 0);
    size_t at = 0;
    try {  // no exception may cross SQLite's frames
        if (!*slot)
            *slot = new KeySums;
        KeySums& acc = **slot;
        while (at < acc.keys.size() && acc.keys[at] != key)
            ++at;
        if (at == acc.keys.size()) {
            acc.keys.emplace_back(key);
            acc.sums.emplace_back(static_cast<size_t>(argc - 1), 0.0);
        }
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    std::vector<double>& sums = (*slot)->sums[at];
    for (int i = 1; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL)
            sums[static_cast<size_t>(i - 1)] += sqlite3_value_double(argv[i]);
}

// The sums as a blob: per key its length, its bytes, the number of sums and the sums (host
// order; read back by sumsByKey in the same program).
void sumsByFinal(sqlite3_context* ctx) {
    KeySums** slot = keySumsSlot(ctx, false);
    if (!slot || !*slot) {
        sqlite3_result_null(ctx);
        return;
    }
    // Taken out of the slot first: SQLite finalizes an aggregate left half-way (a reset) too.
    const std::unique_ptr<KeySums> acc(*slot);
    *slot = nullptr;
    std::string out;
    auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    try {
        for (size_t k = 0; k < acc->keys.size(); ++k) {
            const auto keyBytes = static_cast<quint32>(acc->keys[k].size());
            const auto count = static_cast<quint32>(acc->sums[k].size());
            put(&keyBytes, sizeof keyBytes);
            put(acc->keys[k].data(), keyBytes);
            put(&count, sizeof count);
            put(acc->sums[k].data(), count * sizeof(double));
        }
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    sqlite3_result_blob64(ctx, out.data(), out.size(), SQLITE_TRANSIENT);
}

}  // namespace

QHash<QString, QList<double>> sumsByKey(const QVariant& result) {
    QHash<QString, QList<double>> out;
    const QByteArray blob = result.toByteArray();
    qsizetype at = 0;
    auto take = [&](void* p, qsizetype n) {
        if (n < 0 || at + n > blob.size())
            return false;
        std::memcpy(p, blob.constData() + at, static_cast<size_t>(n));
        at += n;
        return true;
    };
    while (at < blob.size()) {
        quint32 keyBytes = 0, count = 0;
        if (!take(&keyBytes, sizeof keyBytes) || at + keyBytes > blob.size())
            break;
        const QString key = QString::fromUtf8(blob.constData() + at, keyBytes);
        at += keyBytes;
        if (!take(&count, sizeof count))
            break;
        QList<double> sums(count);
        if (!take(sums.data(), static_cast<qsizetype>(count) * qsizetype(sizeof(double))))
            break;
        out.insert(key, sums);
    }
    return out;
}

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
    ok &= sqlite3_create_function(handle, "sums_by", -1, flags, nullptr, nullptr, sumsByStep,
                                  sumsByFinal) == SQLITE_OK;
    return ok;
}

}  // namespace db
