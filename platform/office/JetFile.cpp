/*
 * Opens a Jet database held in memory through libmdb and turns its user tables into rows of
 * QVariants. open and fromBytes check the header and catalog and yield a JetFile owning a Handle
 * that keeps the bytes and the libmdb handle together; tables and read walk that catalog. readAll
 * runs open, tables and read in a child process, packs the result with putValue and unpacks it in
 * the caller with takeValue.
 */
#include "platform/office/JetFile.h"

#include "platform/office/ChildRead.h"

#include <mdbtools.h>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <vector>

namespace office {

namespace {

// Stores the text when a slot is given and returns false, so failure paths can return its result
// directly.
bool setError(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// The signature of a Jet (or its successor's) file: the page starts 00 01 00 00 and the
// engine's name follows.
bool looksLikeJet(const QByteArray& head) {
    // Needs at least 2048 bytes, the four-byte page start, and the 15-byte engine name at offset 4
    // equal to one of the two names.
    if (head.size() < 2048 || !head.startsWith(QByteArray("\x00\x01\x00\x00", 4)))
        return false;
    const QByteArray name = head.mid(4, 15);
    return name == "Standard Jet DB" || name == "Standard ACE DB";
}

QString notJet(const QString& file) {
    return QStringLiteral("不是有效的数据库文件: ") + file;
}

// A value as it crosses from the reading child: null, text or number (all a table holds).
void putValue(QDataStream& s, const QVariant& v) {
    if (v.isNull())
        s << quint8(0);
    else if (v.typeId() == QMetaType::QString)
        s << quint8(1) << v.toString();
    else if (v.typeId() == QMetaType::Int)
        s << quint8(2) << qint64(v.toInt());
    else
        s << quint8(3) << v.toDouble();
}

// Tag 2 is narrowed back to int; tag 0 or an unknown tag, including the 0 left when the stream has
// run out, gives a null QVariant.
QVariant takeValue(QDataStream& s) {
    quint8 kind = 0;
    s >> kind;
    switch (kind) {
        case 1: {
            QString t;
            s >> t;
            return t;
        }
        case 2: {
            qint64 n = 0;
            s >> n;
            return QVariant(static_cast<int>(n));
        }
        case 3: {
            double d = 0;
            s >> d;
            return d;
        }
        default:
            return {};
    }
}

}  // namespace

struct JetFile::Handle {
    QByteArray bytes;  // the file's contents; libmdb reads them in place
    MdbHandle* mdb = nullptr;
    // The body closes libmdb before the members are destroyed, so the buffer it reads is still
    // alive while it closes.
    ~Handle() {
        if (mdb)
            mdb_close(mdb);
    }
};

JetFile::JetFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
JetFile::~JetFile() = default;

std::unique_ptr<JetFile> JetFile::open(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("无法打开文件: ") + path);
        return nullptr;
    }
    // Jet files stop at 2 GB; anything larger is not one.
    if (f.size() > (qint64(2) << 30)) {
        setError(error, notJet(path));
        return nullptr;
    }
    QString problem;
    auto file = fromBytes(f.readAll(), &problem);
    if (!file)
        setError(error, problem.isEmpty() ? notJet(path) : problem + QStringLiteral(": ") + path);
    return file;
}

std::unique_ptr<JetFile> JetFile::fromBytes(const QByteArray& bytes, QString* error) {
    if (!looksLikeJet(bytes)) {
        setError(error, QStringLiteral("不是有效的数据库文件"));
        return nullptr;
    }
    // Jet 3 stores text in the machine's code page, which for this system's data is GBK.
    if (qEnvironmentVariableIsEmpty("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", "CP936");
    auto h = std::make_unique<Handle>();
    // The Handle holds the bytes so the buffer given to libmdb lives as long as the JetFile.
    h->bytes = bytes;
    h->mdb = mdb_open_buffer(h->bytes.data(), static_cast<size_t>(h->bytes.size()), MDB_NOFLAGS);
    // The table catalog read here is what tables() and read() later walk.
    if (!h->mdb || !mdb_read_catalog(h->mdb, MDB_TABLE)) {
        setError(error, QStringLiteral("数据库文件已损坏"));
        return nullptr;
    }
    return std::unique_ptr<JetFile>(new JetFile(std::move(h)));
}

QStringList JetFile::tables() const {
    QStringList names;
    MdbHandle* mdb = m_handle->mdb;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // Lists table entries that mdb_is_user_table accepts, in catalog order, with names taken
        // as UTF-8.
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            names << QString::fromUtf8(entry->object_name);
    }
    return names;
}

QVariant JetFile::dateValue(double stored) {
    // 0001-01-01 .. 9999-12-31; anything else is no date.
    if (!std::isfinite(stored) || stored < -693593.0 || stored >= 2958466.0)
        return {};
    // The whole part counts days from 1899-12-30 and the fraction's magnitude gives the time even
    // when negative: 1.5 gives 1899-12-31 12:00:00, and -1.25 gives day -1 with 21600 seconds,
    // 1899-12-29 06:00:00.
    const double whole = std::trunc(stored);
    qint64 secs = std::llround(std::fabs(stored - whole) * 86400.0);
    qint64 day = static_cast<qint64>(whole);
    // Rounding can reach a full day: 2.9999999 rounds to 86400 seconds, so it becomes day 3 with
    // no time, printed as 1900-01-02; the day moves away from zero.
    if (secs >= 86400) {
        secs -= 86400;
        day += stored < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(day);
    if (!date.isValid())
        return {};
    if (secs == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(secs));
    return QString(date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
                   time.toString(QStringLiteral("HH:mm:ss")));
}

bool JetFile::read(const QString& table, Table* out, QString* error, int maxRows) const {
    MdbHandle* mdb = m_handle->mdb;
    MdbCatalogEntry* entry = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // Names match case-insensitively and the first matching catalog entry wins.
        if (e->object_type == MDB_TABLE &&
            QString::fromUtf8(e->object_name).compare(table, Qt::CaseInsensitive) == 0) {
            entry = e;
            break;
        }
    }
    if (!entry)
        return setError(error, QStringLiteral("没有数据表 ") + table);
    MdbTableDef* t = mdb_read_table(entry);
    if (!t)
        return setError(error, QStringLiteral("无法读取数据表 ") + table);
    // Frees the table definition on every return below, the error returns included.
    struct Free {
        MdbTableDef* t;
        ~Free() { mdb_free_tabledef(t); }
    } release{t};
    if (!mdb_read_columns(t) || !t->columns)
        return setError(error, QStringLiteral("无法读取数据表 ") + table);
    mdb_rewind_table(t);
    const unsigned cols = t->num_cols;
    // One zero-filled buffer per column, a byte larger than libmdb's bind size, receives each
    // fetched value as text; lens receives its length.
    std::vector<QByteArray> bound(cols, QByteArray(static_cast<int>(mdb->bind_size) + 1, '\0'));
    std::vector<int> lens(cols, 0);
    out->columns.clear();
    out->rows.clear();
    for (unsigned i = 0; i < cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        out->columns << QString::fromUtf8(col->name);
        mdb_bind_column(t, static_cast<int>(i) + 1, bound[i].data(), &lens[i]);
    }
    while (mdb_fetch_row(t)) {
        // Checked before a row is added, so a table of exactly maxRows rows succeeds, while one
        // more row fails and leaves the rows read so far in out.
        if (out->rows.size() >= maxRows)
            return setError(error, QStringLiteral("数据表行数过多: ") + table);
        QVariantList row;
        row.reserve(static_cast<int>(cols));
        for (unsigned i = 0; i < cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
            // A reported length outside 0..bind_size is clamped so the copy stays within the bound
            // buffer.
            const int len = std::clamp(lens[i], 0, static_cast<int>(mdb->bind_size));
            const QByteArray text(bound[i].constData(), len);
            switch (col->col_type) {
                case MDB_BOOL:
                    // Only the text "1" counts as true; any other text is stored as 0.
                    row << QVariant(text == "1" ? 1 : 0);
                    break;
                case MDB_DATETIME:
                    // Dates ignore the bound text and read the stored 8-byte double from the page
                    // buffer at the value's offset, only when offset and length lie inside pg_buf;
                    // otherwise the cell is null.
                    if (col->cur_value_len == 8 && col->cur_value_start >= 0 &&
                        col->cur_value_start + 8 <= static_cast<int>(sizeof mdb->pg_buf))
                        row << dateValue(mdb_get_double(mdb->pg_buf, col->cur_value_start));
                    else
                        row << QVariant();
                    break;
                case MDB_BYTE:
                case MDB_INT:
                case MDB_LONGINT:
                case MDB_MONEY:
                case MDB_FLOAT:
                case MDB_DOUBLE:
                case MDB_NUMERIC: {
                    bool ok = false;
                    const double v = text.toDouble(&ok);
                    // Empty, unparsable or infinite text becomes null, and every numeric type ends
                    // up as a double.
                    row << (len > 0 && ok && std::isfinite(v) ? QVariant(v) : QVariant());
                    break;
                }
                case MDB_TEXT:
                case MDB_MEMO:
                    row << (len > 0 ? QVariant(QString::fromUtf8(text)) : QVariant());
                    break;
                default:
                    row << QVariant();
            }
        }
        out->rows << row;
    }
    return true;
}

bool JetFile::readAll(const QString& path, QList<NamedTable>* out, QString* error, int maxMillis) {
    out->clear();
    QByteArray bytes;
    const bool finished = readInChild(
        [&path] {
            QByteArray packed;
            QDataStream s(&packed, QIODevice::WriteOnly);
            QString why;
            const auto file = open(path, &why);
            QList<NamedTable> tables;
            if (file)
                for (const QString& name : file->tables()) {
                    NamedTable t{name, {}};
                    if (!file->read(name, &t.table, &why)) {
                        // One unreadable table drops all tables, and the reason left in why makes
                        // ok false.
                        tables.clear();
                        break;
                    }
                    tables << t;
                }
            const bool ok = file && why.isEmpty();
            s << ok << why << qint32(tables.size());
            for (const NamedTable& t : std::as_const(tables)) {
                s << t.name << t.table.columns << qint32(t.table.rows.size());
                for (const QVariantList& row : t.table.rows) {
                    s << qint32(row.size());
                    for (const QVariant& v : row)
                        putValue(s, v);
                }
            }
            return packed;
        },
        &bytes, maxMillis, qsizetype(4) << 30);
    QDataStream s(bytes);
    bool ok = false;
    QString why;
    qint32 count = 0;
    if (finished)
        s >> ok >> why >> count;
    // Each loop also stops once the stream goes bad, so truncated bytes end the parse rather than
    // building rows from zeros.
    for (qint32 i = 0; ok && i < count && s.status() == QDataStream::Ok; ++i) {
        NamedTable t;
        qint32 rows = 0;
        s >> t.name >> t.table.columns >> rows;
        for (qint32 r = 0; r < rows && s.status() == QDataStream::Ok; ++r) {
            qint32 n = 0;
            s >> n;
            QVariantList row;
            for (qint32 c = 0; c < n && s.status() == QDataStream::Ok; ++c)
                row << takeValue(s);
            t.table.rows << row;
        }
        out->append(t);
    }
    // Any failure discards the partial tables; the child's reason is used only when it finished
    // and gave one, else the generic not-a-database message naming the file.
    if (!finished || !ok || s.status() != QDataStream::Ok) {
        out->clear();
        return setError(error, finished && !why.isEmpty() ? why : notJet(path));
    }
    return true;
}

}  // namespace office
