/*
 * Helpers shared by the print tests: reading a PDF back as text, building in-memory data sets, a
 * map-backed evaluation context, copying the shipped templates into a test directory, stripping
 * blanks and one shared function library.
 */
#include "PrintSupport.h"

#include "base/KZReportFunctions.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>

// Runs pdftotext with layout kept, writing UTF-8 text to standard output ("-"), and waits up to 30
// seconds. A timeout or nonzero exit records a test failure and returns empty text, so later
// contains checks fail too.
QString PdfText(const QString& pdfPath) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdfPath.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::unique_ptr<data::DataSet> MakeDataSet(const QStringList& fields,
                                           const QList<QVariantList>& rows) {
    auto ds = std::make_unique<data::DataSet>();
    QList<data::Field> defs;
    for (int i = 0; i < fields.size(); ++i) {
        // A column's type comes from the first row only. Int and Double keep their type; anything
        // else, or no rows at all, gives text. For example {"G001", 2.0} makes a text column and a
        // Double column.
        QMetaType::Type type = QMetaType::QString;
        if (!rows.isEmpty() && i < rows[0].size()) {
            const int id = rows[0][i].typeId();
            if (id == QMetaType::Double || id == QMetaType::Int)
                type = static_cast<QMetaType::Type>(id);
        }
        defs.push_back(data::Field(fields[i], {}, type));
    }
    ds->setFields(defs);
    ds->open();
    // Each row is appended, filled by position and posted; the cursor is left on the first row.
    for (const QVariantList& r : rows) {
        ds->append();
        for (int i = 0; i < r.size(); ++i)
            ds->setValue(i, r[i]);
        ds->post();
    }
    ds->first();
    return ds;
}

bool MapContext::field(const QString& dataset, const QString& name, print::Value* out) const {
    // Values are keyed "dataset.name", or by the bare name when no dataset is given. An unknown
    // key returns false and leaves out as it was.
    const QString key = dataset.isEmpty() ? name : dataset + u'.' + name;
    if (!m_values.contains(key))
        return false;
    *out = print::Value::fromVariant(m_values.value(key));
    return true;
}

void MapContext::forEachRow(const std::function<void(const print::EvalContext&)>& fn) const {
    // Each row map becomes a context of its own, with no rows and no page state.
    for (const QVariantMap& row : m_rows)
        fn(MapContext(row));
}

void CopyShippedTemplates(const QString& programDir) {
    const QString to = programDir + QStringLiteral("Report/");
    QDir().mkpath(to);
    const QDir from(QStringLiteral(JXC_SOURCE_DIR "/resources/report"));
    // Any earlier copy is removed first, a failed copy fails the test, and each copy is left
    // readable and writable by the owner only.
    for (const QString& f : from.entryList({QStringLiteral("*.rmf")}, QDir::Files)) {
        QFile::remove(to + f);
        ASSERT_TRUE(QFile::copy(from.filePath(f), to + f));
        QFile(to + f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

// Drops every whitespace character, line ends and form feeds included.
QString Squeezed(const QString& s) {
    QString out;
    for (QChar c : s) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

const print::FunctionLibrary& ReportLibrary() {
    // Built on the first call and shared by every later caller.
    static const print::FunctionLibrary lib = [] {
        print::FunctionLibrary l;
        RegisterReportFunctions(l);
        return l;
    }();
    return lib;
}
