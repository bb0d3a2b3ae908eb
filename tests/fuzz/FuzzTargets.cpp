/*
 * Each fuzz entry gives raw bytes to one reader of outside data and then touches what it produced,
 * such as the last cell of each sheet or the last field of each row, so sizes that disagree with
 * the content are exercised. Readers that take bytes get them directly; readers that take a path
 * get them through scratchFile. AnyField stands in for report data so expressions and text
 * templates can be evaluated without a database. Results are thrown away; only faults and hangs in
 * the readers matter.
 */
#include "FuzzTargets.h"

#include "platform/office/BiffFormulas.h"
#include "platform/office/DbfFile.h"
#include "platform/office/ImportMap.h"
#include "platform/office/JetFile.h"
#include "platform/office/SheetReaders.h"
#include "platform/office/XlsxReader.h"
#include "platform/print/Expression.h"
#include "platform/print/ReportTemplate.h"
#include "platform/text/ImeDictionary.h"
#include "platform/text/IniFile.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

namespace fuzz {

namespace {
// Copies exactly size bytes, so embedded zero bytes are kept rather than ending the data.
QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Every name is a field with the same small value, and there are three rows to sum over.
class AnyField : public print::EvalContext {
public:
    // Odd-length names give the integer 7 and even-length names their own text; lengths divisible
    // by three, including the empty name, report not found, so both found and unknown field paths
    // run.
    bool field(const QString&, const QString& name, print::Value* out) const override {
        *out = name.size() % 2 ? print::Value::integer(7) : print::Value::string(name);
        return name.size() % 3 != 0;
    }
    // Calls fn three times with this same context, so sums and counts see three identical rows.
    void forEachRow(const std::function<void(const print::EvalContext&)>& fn) const override {
        for (int i = 0; i < 3; ++i)
            fn(*this);
    }
};
// The readers that take a path get the bytes through one scratch file per run.
QString scratchFile(const char* name, const QByteArray& bytes) {
    // Static, so one temporary directory serves the whole process and each run overwrites the same
    // file name in it.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    // QSaveFile replaces the file only on commit; any failure returns an empty path, which every
    // caller treats as a reason to skip the run.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return f.commit() ? path : QString();
}
}  // namespace

void settingsIni(const uint8_t* data, size_t size) {
    text::IniFile ini = text::IniFile::fromBytes(bytes(data, size));
    for (const QString& s : ini.sections())
        for (const QString& k : ini.keys(s))
            (void)ini.value(s, k);
    // After walking every value read, a value is set and then read back under lower-case section
    // and key names.
    ini.setValue(QStringLiteral("Server"), QStringLiteral("Path"), QStringLiteral("/程序/"));
    (void)ini.value(QStringLiteral("server"), QStringLiteral("path"));
}

void imeDictionary(const uint8_t* data, size_t size) {
    const text::ImeDictionary d = text::ImeDictionary::fromBytes(bytes(data, size));
    (void)d.codes(QStringLiteral("栖木商贸有限公司ABC"));
}

void reportTemplate(const uint8_t* data, size_t size) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes(data, size));
    print::ReportTemplate t;
    QString error;
    // Only a template that parsed is written back to JSON, so the writer runs on every shape the
    // parser accepts.
    if (doc.isObject() && print::ReportTemplate::fromJson(doc.object(), &t, &error))
        (void)QJsonDocument(t.toJson()).toJson();
}

// The same text goes through both the expression parser and the text-template parser.
void expression(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(bytes(data, size));
    const AnyField ctx;
    (void)print::Expression::parse(text).evaluate(ctx).toText();
    (void)print::TextTemplate::parse(text).evaluate(ctx);
}

void xlsx(const uint8_t* data, size_t size) {
    office::XlsxReader r;
    if (!r.openData(bytes(data, size)))
        return;
    for (int i = 0; i < r.sheetCount(); ++i) {
        // On an empty sheet both indices are -1, so the cell lookup also gets out-of-range
        // positions.
        const office::XlsxSheet s = r.sheet(i);
        (void)s.cell(s.rowCount - 1, s.columnCount - 1);
    }
}

void delimited(const uint8_t* data, size_t size) {
    const QList<QStringList> rows = office::parseDelimited(bytes(data, size));
    // QList::value returns a default string for a bad index, so an empty row yields an empty
    // string.
    for (const QStringList& r : rows)
        (void)r.value(r.size() - 1).size();
}

void dbf(const uint8_t* data, size_t size) {
    const QString path = scratchFile("in.dbf", bytes(data, size));
    if (path.isEmpty())
        return;
    office::DbfTable t;
    QString error;
    // The language driver is read even when readDbf fails, so it also meets files the table reader
    // rejects.
    if (office::readDbf(path, &t, &error))
        for (const QVariantList& row : std::as_const(t.rows))
            (void)row.value(t.fields.size() - 1).toString();
    (void)office::dbfLanguageDriver(path);
}

void importMap(const uint8_t* data, size_t size) {
    ImportFieldMap map;
    if (importmap::parse(bytes(data, size), &map))
        for (const ImportMapRow& r : std::as_const(map))
            (void)(r.fieldName.size() + r.defaultValue.size());
}

void xls(const uint8_t* data, size_t size) {
    // The formula values are read by our own code: in this process, where a fault shows.
    for (const auto& sheet : office::xlsFormulaValues(bytes(data, size)))
        for (const office::XlsxCell& cell : sheet)
            (void)cell.text.size();
    // The same bytes are then read through a file by readXls.
    const QString path = scratchFile("in.xls", bytes(data, size));
    if (path.isEmpty())
        return;
    QList<office::XlsxSheet> sheets;
    QString error;
    if (office::readXls(path, &sheets, &error))
        for (const office::XlsxSheet& s : std::as_const(sheets))
            (void)s.cell(s.rowCount - 1, s.columnCount - 1);
}

// Through a file and the reading child, as the upgrade reads a Jet database: libmdb itself loops
// on some damaged files, which the child's time limit ends.
void jetFile(const uint8_t* data, size_t size) {
    const QString path = scratchFile("in.mdb", bytes(data, size));
    if (path.isEmpty())
        return;
    QList<office::JetFile::NamedTable> tables;
    // No error text is asked for; the 2000 bounds the reading child's run so a file that makes it
    // loop still ends.
    if (office::JetFile::readAll(path, &tables, nullptr, 2000))
        for (const auto& t : std::as_const(tables))
            (void)t.table.rows.size();
}

}  // namespace fuzz
