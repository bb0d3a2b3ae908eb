// The fuzz entries of tests/fuzz run over the seed corpus and the inputs that once made one fail,
// under the ordinary build's sanitizers.
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace {

// Pairs a folder name under corpus and regressions with the fuzz entry that takes each file's
// bytes.
struct Target {
    const char* name;
    void (*entry)(const uint8_t*, size_t);
};

// Each name needs at least one file across its two folders, or the check at the loop's end fails
// for it.
const Target kTargets[] = {
    {"ini", fuzz::settingsIni},
    {"ime", fuzz::imeDictionary},
    {"template", fuzz::reportTemplate},
    {"expression", fuzz::expression},
    {"xlsx", fuzz::xlsx},
    {"delimited", fuzz::delimited},
    {"dbf", fuzz::dbf},
    {"importmap", fuzz::importMap},
    {"xls", fuzz::xls},
    {"jet", fuzz::jetFile},
};

TEST(FuzzRegression, EveryReaderTakesItsCorpusAndPastCrashes) {
    for (const Target& t : kTargets) {
        int inputs = 0;
        // A folder that does not exist lists no files rather than failing, so only the count below
        // catches a name with no inputs.
        for (const char* kind : {"corpus", "regressions"}) {
            const QDir dir(QStringLiteral(JXC_FUZZ_DIR "/%1/%2")
                               .arg(QString::fromLatin1(kind), QString::fromLatin1(t.name)));
            for (const QString& f : dir.entryList(QDir::Files)) {
                QFile file(dir.filePath(f));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
                const QByteArray data = file.readAll();
                SCOPED_TRACE(std::string(t.name) + "/" + f.toStdString());
                // The entry returns nothing, so an input passes when the call comes back; the
                // trace above names the file in any failure raised inside it.
                t.entry(reinterpret_cast<const uint8_t*>(data.constData()),
                        static_cast<size_t>(data.size()));
                ++inputs;
            }
        }
        EXPECT_GT(inputs, 0) << t.name << " has no seed input";
    }
}

}  // namespace
