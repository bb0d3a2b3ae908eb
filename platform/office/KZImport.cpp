#include "platform/office/KZImport.h"

#include "platform/data/DataSet.h"
#include "platform/office/ColumnLetters.h"
#include "platform/office/DbfFile.h"
#include "platform/office/SheetReaders.h"
#include "platform/office/XlsxReader.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <limits>

namespace {
QString numberText(double v) {
    return QString::number(v, 'g', 15);
}

QString cellText(const office::XlsxCell& c) {
    switch (c.kind) {
        case office::XlsxCell::Number:
            return numberText(c.number);
        case office::XlsxCell::Boolean:
            return c.number != 0 ? QStringLiteral("1") : QStringLiteral("0");
        default:
            return c.text;
    }
}

// A table of texts, whichever file it came from.
using TextGrid = std::function<QString(int row, int col)>;

// The columns an import reads: the wizard's column count and one more, as far as the sheet goes;
// of these, those of the header row with a name.
int lastColumnOf(int columnCount, int columns) {
    const int asked =
        columns < office::kMaxImportColumns ? std::max(columns, 0) + 1 : office::kMaxImportColumns;
    return std::min({asked, columnCount, office::kMaxImportColumns});
}

// Why the rows past the header cannot all be imported; empty when they can.
QString tooManyRows(qsizetype dataRows) {
    return dataRows > office::kMaxImportRows ? office::tooManyRows() : QString();
}

// The rows a reading keeps so that the rows below the header are counted past the limit: the
// rows down to the header, the limit and one more.
qsizetype rowsToKeep(int headerRow) {
    return qsizetype{office::kMaxImportRows} + std::max(headerRow, 1) + 1;
}

// A text of one column whose lines hold no separator: what they may be separated by instead
// (a character every line of it holds alike), and what to do.
QString oneColumnNote(const QList<QStringList>& lines) {
    QString offer;
    for (const QChar c : office::otherSeparators()) {
        qsizetype count = -1;
        bool alike = lines.size() > 1;
        for (qsizetype i = 0; i < lines.size() && i < 50 && alike; ++i) {
            const qsizetype n = lines[i].value(0).count(c);
            alike = n > 0 && (count < 0 || n == count);
            count = n;
        }
        if (alike) {
            offer = c == u' ' ? QStringLiteral("空格") : QStringLiteral("“%1”").arg(c);
            break;
        }
    }
    const QString found =
        QStringLiteral("文件中没有找到分隔符（逗号、分号、制表符或竖线），每行读作一列。");
    return offer.isEmpty()
               ? found
               : found + QStringLiteral("各行都由%1分隔：要分成几列，请把%1替换为逗号后重新读取。")
                             .arg(offer);
}

// The rows below the header row that hold a value: formatting alone may reach the sheet's end.
qsizetype rowsWithValues(const office::XlsxSheet& s, int headerRow) {
    qsizetype count = 0;
    int last = -1;
    for (auto it = s.cells.lowerBound({std::max(headerRow, 1), 0}); it != s.cells.cend(); ++it)
        if (it.key().first != last) {
            last = it.key().first;
            ++count;
        }
    return count;
}

// Cells named in a message: the first ten.
QString namedCells(QStringList cells) {
    if (cells.size() > 10)
        cells = cells.mid(0, 10) << QStringLiteral("…");
    return cells.join(QStringLiteral("、"));
}

// Cells of the imported columns (those with a name in the header row) that hold formulas
// without a value the file kept.
QString formulaCells(const office::XlsxSheet& s, int headerRow, int columns) {
    const int h = std::max(headerRow, 1) - 1;
    const int lastColumn = lastColumnOf(s.columnCount, columns);
    QStringList found;
    for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it)
        if (it->kind == office::XlsxCell::Formula && it.key().first > h &&
            it.key().second < lastColumn &&
            !cellText(s.cell(h, it.key().second)).trimmed().isEmpty())
            found << office::columnLetters(it.key().second + 1) +
                         QString::number(it.key().first + 1);
    if (found.isEmpty())
        return {};
    return QStringLiteral(
               "有%1个单元格是没有计算结果的公式（%2），没有导入。请在Excel中打开文件，"
               "保存后再导入，或把公式复制为数值。")
        .arg(found.size())
        .arg(namedCells(found));
}

// The named columns of the header row past those read, as a note; empty when there is none.
QString columnsLeft(const TextGrid& cell, int columnCount, int headerRow, int columns) {
    const int h = std::max(headerRow, 1) - 1;
    const int lastColumn = lastColumnOf(columnCount, columns);
    QStringList names;
    int last = -1;
    for (int c = lastColumn; c < std::min(columnCount, office::kMaxImportColumns); ++c)
        if (const QString name = cell(h, c).trimmed(); !name.isEmpty()) {
            if (names.size() < 10)
                names << office::columnLetters(c + 1) + u' ' + name;
            else if (names.size() == 10)
                names << QStringLiteral("…");
            last = c;
        }
    if (last < 0)
        return {};
    return QStringLiteral(
               "估计列数为%1，只读入了前%2列；其后有名称的列（%3）没有读入。"
               "要导入它们，请把估计列数改为%4后重新读取。")
        .arg(columns)
        .arg(lastColumn)
        .arg(names.join(QStringLiteral("、")))
        .arg(last + 1);
}

// A text's values that a spreadsheet program would take for formulas (="A"&"B", =0006, what
// is left of ="0005" with more after it): a text keeps no result, so they are read as they stand
// and named in a note by their cells.
QString formulaTextNote(const QStringList& cells) {
    if (cells.isEmpty())
        return {};
    return QStringLiteral(
               "有%1个值是公式（%2），文本文件中没有它的计算结果，按公式原文读入。"
               "要导入结果，请在Excel中打开文件，把公式复制为数值，保存后再导入。")
        .arg(cells.size())
        .arg(namedCells(cells));
}

// nextRow(r): the first row from r on that may hold a value (rowCount when none does). For a
// text, *formulas (when given) gets the cells of the values read that are formulas.
void fillTable(data::DataSet& table, const TextGrid& cell, int rowCount, int columnCount,
               int headerRow, const std::function<int(int)>& nextRow, int columns,
               QStringList* notes, QStringList* formulas = nullptr) {
    const int h = std::max(headerRow, 1) - 1;
    const int lastColumn = lastColumnOf(columnCount, columns);
    if (notes)
        if (const QString left = columnsLeft(cell, columnCount, headerRow, columns);
            !left.isEmpty())
            *notes << left;
    QList<data::Field> fields;
    QList<int> dataColumns;
    const auto taken = [&fields](const QString& name) {
        for (const data::Field& f : fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (int c = 0; c < lastColumn; ++c) {
        QString name = cell(h, c).trimmed();
        if (name.isEmpty())
            continue;
        while (taken(name))
            name += u'1';
        fields.append(data::Field(name));
        dataColumns << c;
    }
    table.setFields(fields);
    table.open();
    if (fields.isEmpty())
        return;
    table.disableControls();
    for (int r = nextRow(h + 1); r < rowCount; r = nextRow(r + 1)) {
        QStringList values;
        bool any = false;
        for (int c : dataColumns) {
            const QString v = cell(r, c);
            any = any || !v.trimmed().isEmpty();
            if (formulas && v.size() > 1 && v.startsWith(u'='))
                *formulas << office::columnLetters(c + 1) + QString::number(r + 1);
            values << v;
        }
        if (!any)
            continue;
        table.append();
        for (int i = 0; i < values.size(); ++i)
            if (!values[i].trimmed().isEmpty())
                table.setValue(i, values[i]);
        table.post();
    }
    table.first();
    table.enableControls();
}

// A text file's rows with their row numbers (ascending, blank rows counted but not kept). The
// table is filled row by row forward, so a look-up tries where the last one ended first.
class NumberedLines {
public:
    NumberedLines(const QList<QStringList>& lines, const QList<int>& numbers)
        : m_lines(lines), m_numbers(numbers) {}
    QString cell(int row, int col) const {
        const qsizetype i = from(row);
        return i < m_numbers.size() && m_numbers[i] == row ? m_lines[i].value(col) : QString();
    }
    // The first row from `row` on that holds a value; rowCount when none does.
    int next(int row, int rowCount) const {
        const qsizetype i = from(row);
        return i < m_numbers.size() ? m_numbers[i] : rowCount;
    }

private:
    // The position of the first number at or past row.
    qsizetype from(int row) const {
        const qsizetype n = m_numbers.size();
        const auto first = [&](qsizetype i) {
            return (i == n || m_numbers[i] >= row) && (i == 0 || m_numbers[i - 1] < row);
        };
        if (first(m_at))
            return m_at;
        if (m_at < n && first(m_at + 1))
            return ++m_at;
        m_at = std::lower_bound(m_numbers.cbegin(), m_numbers.cend(), row) - m_numbers.cbegin();
        return m_at;
    }
    const QList<QStringList>& m_lines;
    const QList<int>& m_numbers;
    mutable qsizetype m_at = 0;
};

enum class Kind { Xlsx, Xls, Text, Unknown, Empty };

Kind kindOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Kind::Unknown;
    const QByteArray head = f.read(8);
    if (head.startsWith("PK"))
        return Kind::Xlsx;
    if (head.startsWith("\xD0\xCF\x11\xE0"))
        return Kind::Xls;
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == u"csv" || suffix == u"txt" || suffix == u"tsv")
        return Kind::Text;
    return Kind::Unknown;
}

// What a file that is none of the kinds read is, and the way out; empty when it is not known.
QString unreadableKind(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(4096);
    // Excel 2.x to 4.0 keep their records bare, not in a compound file.
    const auto u16 = [&head](int at) {
        return static_cast<unsigned char>(head.at(at)) | static_cast<unsigned char>(head.at(at + 1))
                                                             << 8;
    };
    if (head.size() >= 6 && (u16(0) == 0x0009 || u16(0) == 0x0209 || u16(0) == 0x0409 ||
                             (u16(0) == 0x0809 && u16(4) < 0x0500)))
        return QStringLiteral(
            "是Excel 4.0或更早的工作簿，不能读取。请在Excel中另存为.xlsx格式后"
            "再导入。");
    // Only the markup's ASCII is looked at: UTF-16's zero bytes and a byte-order mark go.
    QByteArray text = head;
    if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF"))
        text = text.mid(2).replace('\0', QByteArray());
    else if (text.startsWith("\xEF\xBB\xBF"))
        text = text.mid(3);
    text = text.trimmed().toLower();
    if (!text.startsWith('<'))
        return {};
    if (text.contains("urn:schemas-microsoft-com:office:spreadsheet") ||
        text.contains("<ss:workbook"))
        return QStringLiteral(
            "是XML电子表格（Excel 2003 XML），不是Excel工作簿，不能读取。"
            "请在Excel或LibreOffice中打开，另存为.xlsx格式后再导入。");
    // A flat OpenDocument file holds <table:table> too: its root names it.
    if (text.contains("<office:document") && text.contains("opendocument"))
        return office::openDocumentRefusal(true);
    if (text.contains("<table") || text.contains("<html") || text.contains("<!doctype html"))
        return QStringLiteral(
            "是网页（HTML）表格，不是Excel工作簿，不能读取。"
            "请在Excel或LibreOffice中打开，另存为.xlsx格式后再导入。");
    return {};
}

// The reason an empty file or sheet is not read, the same for every kind.
QString noData(const QString& where) {
    return QStringLiteral("没有数据：%1。").arg(where);
}

bool isEmptyFile(const QString& file) {
    const QFileInfo info(file);
    return info.isFile() && info.size() == 0;
}
}  // namespace

bool ImportExcelToMemTable(const QString& file, int headerRow, data::DataSet& table,
                           int /*rows: every row with a value is read*/, int columns,
                           QString* error, const ReadProgress& keepGoing, SheetChoice* sheet,
                           QStringList* notes) {
    if (notes)
        notes->clear();
    table.close();
    table.setFields({});
    SheetChoice ignored;
    SheetChoice& choice = sheet ? *sheet : ignored;
    choice.visible.clear();
    choice.read.clear();
    // The sheet asked for when it is visible, else the first visible one, else the first.
    const auto pick = [&choice](const QStringList& names, const QList<bool>& hidden) {
        for (int i = 0; i < names.size(); ++i)
            if (!hidden.value(i))
                choice.visible << names[i];
        const QString name = choice.visible.contains(choice.wanted) ? choice.wanted
                             : choice.visible.isEmpty()             ? names.value(0)
                                                                    : choice.visible.first();
        choice.read = name;
        return static_cast<int>(names.indexOf(name));
    };
    QString why;
    switch (isEmptyFile(file) ? Kind::Empty : kindOf(file)) {
        case Kind::Empty:
            why = QStringLiteral("文件%1").arg(file) + noData(QStringLiteral("文件是空的"));
            break;
        case Kind::Xlsx:
        case Kind::Xls: {
            QList<office::XlsxSheet> sheets;
            int index = 0;
            if (kindOf(file) == Kind::Xlsx) {
                // The sheets' names and states first, then the one sheet's cells.
                office::XlsxReader names;
                names.setOnlySheet(std::numeric_limits<int>::max());
                if (!names.open(file)) {
                    why = names.error();
                    break;
                }
                QList<bool> hidden;
                for (int i = 0; i < names.sheetCount(); ++i)
                    hidden << names.sheet(i).hidden;
                index = pick(names.sheetNames(), hidden);
                office::XlsxReader reader;
                reader.setOnlySheet(index);
                // More rows with values than an import takes end the reading; the file is then
                // refused.
                reader.setLimits(static_cast<int>(rowsToKeep(headerRow)),
                                 office::kMaxImportColumns);
                if (keepGoing)
                    reader.progress = keepGoing;
                if (reader.open(file) && index >= 0 && index < reader.sheetCount())
                    sheets = {reader.sheet(index)};
                else
                    why = reader.error();
                index = 0;
            } else {
                office::readXls(
                    file, &sheets, &why,
                    keepGoing ? [&keepGoing] { return keepGoing(-1); } : std::function<bool()>());
                QStringList names;
                QList<bool> hidden;
                for (const office::XlsxSheet& s : std::as_const(sheets)) {
                    names << s.name;
                    hidden << s.hidden;
                }
                index = pick(names, hidden);
            }
            if (sheets.isEmpty() || index < 0)
                break;
            const office::XlsxSheet& s = sheets[index];
            if (s.cells.isEmpty()) {
                why = QStringLiteral("文件%1").arg(file) +
                      noData(QStringLiteral("工作表“%1”中没有填写任何单元格").arg(s.name));
                break;
            }
            why = tooManyRows(s.rowsLeft ? qsizetype{office::kMaxImportRows} + 1
                                         : rowsWithValues(s, headerRow));
            if (why.isEmpty())
                why = formulaCells(s, headerRow, columns);
            if (!why.isEmpty()) {
                why = QStringLiteral("文件%1").arg(file) + why;
                break;
            }
            const auto next = [&s](int r) {
                const auto it = s.cells.lowerBound({r, 0});
                return it == s.cells.cend() ? s.rowCount : it.key().first;
            };
            fillTable(
                table, [&s](int r, int c) { return cellText(s.cell(r, c)); }, s.rowCount,
                s.columnCount, headerRow, next, columns, notes);
            return true;
        }
        case Kind::Text: {
            // Rows are counted as spreadsheet programs show them, blank ones too.
            QList<QStringList> lines;
            QList<int> numbers;
            office::TextReading how;
            // A .tsv is tab-separated by its name.
            if (QFileInfo(file).suffix().compare(u"tsv", Qt::CaseInsensitive) == 0)
                how.delimiter = u'\t';
            how.maxRows = rowsToKeep(headerRow);
            if (!office::readCsv(file, &lines, &why, keepGoing, &numbers, &how)) {
                if (how.rowsLeft)
                    why = QStringLiteral("文件%1").arg(file) + office::tooManyRows();
                break;
            }
            if (lines.isEmpty()) {
                why =
                    QStringLiteral("文件%1").arg(file) + noData(QStringLiteral("文件中没有任何值"));
                break;
            }
            const auto header =
                std::lower_bound(numbers.cbegin(), numbers.cend(), std::max(headerRow, 1));
            why = tooManyRows(numbers.cend() - header);
            if (!why.isEmpty()) {
                why = QStringLiteral("文件%1").arg(file) + why;
                break;
            }
            int width = 0;
            for (const QStringList& l : std::as_const(lines))
                width = std::max(width, static_cast<int>(l.size()));
            if (width == 1 && notes)
                *notes << oneColumnNote(lines);
            const int rowCount = numbers.isEmpty() ? 0 : numbers.last() + 1;
            const NumberedLines rows(lines, numbers);
            QStringList formulas;
            fillTable(
                table, [&rows](int r, int c) { return rows.cell(r, c); }, rowCount, width,
                headerRow, [&rows, rowCount](int r) { return rows.next(r, rowCount); }, columns,
                notes, &formulas);
            if (const QString note = formulaTextNote(formulas); notes && !note.isEmpty())
                *notes << note;
            return true;
        }
        case Kind::Unknown:
            why = unreadableKind(file);
            if (!why.isEmpty())
                why = QStringLiteral("文件%1").arg(file) + why;
            break;
    }
    if (error)
        *error =
            why.isEmpty() ? QStringLiteral("文件%1不是可读的Excel或文本文件。").arg(file) : why;
    table.open();
    return false;
}

bool ImportDbfToMemTable(const QString& file, data::DataSet& table, QString* error,
                         QStringList* notes, const ReadProgress& keepGoing) {
    table.close();
    table.setFields({});
    office::DbfTable dbf;
    if (isEmptyFile(file)) {
        if (error)
            *error = QStringLiteral("文件%1").arg(file) + noData(QStringLiteral("文件是空的"));
        table.open();
        return false;
    }
    if (!office::readDbf(file, &dbf, error, keepGoing)) {
        table.open();
        return false;
    }
    if (dbf.rows.isEmpty()) {
        if (error)
            *error = QStringLiteral("文件%1").arg(file) +
                     noData(dbf.fields.isEmpty() ? QStringLiteral("表中没有字段")
                                                 : QStringLiteral("表中没有记录"));
        table.open();
        return false;
    }
    if (notes)
        *notes = dbf.notes;
    QList<data::Field> fields;
    for (const office::DbfField& f : dbf.fields)
        fields.append(data::Field(f.name));
    table.setFields(fields);
    table.open();
    table.disableControls();
    for (const QVariantList& row : dbf.rows) {
        table.append();
        for (int i = 0; i < row.size() && i < fields.size(); ++i) {
            const QVariant& v = row[i];
            if (v.isNull())
                continue;
            table.setValue(
                i, v.typeId() == QMetaType::Double ? numberText(v.toDouble()) : v.toString());
        }
        table.post();
    }
    table.first();
    table.enableControls();
    return true;
}
