// Builds a template database: runs the schema file, then every seed file in name order.
// Usage: mktemplates <output.mdb> <schema.sql> [seed.sql ...]
#include <sodium.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// SQL function pwhash(text): a libsodium password-hash string made with the interactive limits. A
// NULL argument is hashed as the empty string, and the result is copied out of the stack buffer
// (SQLITE_TRANSIENT).
void pwhash(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* pw = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string s = pw ? pw : "";
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, s.data(), s.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        sqlite3_result_error(ctx, "pwhash failed", -1);
        return;
    }
    sqlite3_result_text(ctx, out, -1, SQLITE_TRANSIENT);
}

// Reads the whole file and runs every statement in it; on error prints the path with SQLite's
// message and frees that message.
bool runFile(sqlite3* db, const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mktemplates: cannot read %s\n", path);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    char* err = nullptr;
    if (sqlite3_exec(db, ss.str().c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "mktemplates: %s: %s\n", path, err ? err : "error");
        sqlite3_free(err);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // sodium_init must succeed before crypto_pwhash_str is used; fewer than two file arguments
    // also exits with 2.
    if (argc < 3 || sodium_init() < 0) {
        std::fprintf(stderr, "usage: mktemplates <output> <schema.sql> [seed.sql ...]\n");
        return 2;
    }
    const std::string out = argv[1];
    // The database is built under a .tmp name and renamed only after a commit, so a failed run
    // never leaves a partial file under the output name.
    const std::string tmp = out + ".tmp";
    std::remove(tmp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK)
        return 1;
    // Registered before any file runs so seed statements can call pwhash.
    sqlite3_create_function(db, "pwhash", 1, SQLITE_UTF8, nullptr, pwhash, nullptr, nullptr);
    // All files run in one transaction: the first failing file stops the loop, commit is skipped,
    // and closing rolls back.
    bool ok = sqlite3_exec(db, "pragma journal_mode=DELETE; begin", nullptr, nullptr, nullptr) ==
              SQLITE_OK;
    for (int i = 2; ok && i < argc; ++i)
        ok = runFile(db, argv[i]);
    ok = ok && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok || std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
