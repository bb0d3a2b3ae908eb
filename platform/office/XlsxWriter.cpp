#include "platform/office/XlsxWriter.h"

#include <xlsxwriter.h>

namespace office {

QString columnLetters(int number) {
    if (number < 1)
        return QStringLiteral("A");
    QString s;
    while (number > 0) {
        const int rest = (number - 1) % 26;
        s.prepend(QChar(u'A' + rest));
        number = (number - 1) / 26;
    }
    return s;
}

XlsxWriter::XlsxWriter() = default;

XlsxWriter::~XlsxWriter() {
    if (m_book)
        workbook_close(m_book);
}

QString XlsxWriter::sheetNameOf(const QString& name) {
    QString s = name;
    for (QChar& c : s)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = u'_';
    s = s.left(31);
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

double XlsxWriter::textWidth(const QString& text) {
    double w = 0;
    for (const QChar c : text)
        w += c.unicode() >= 0x2E80 ? 2 : 1;
    return w;
}

bool XlsxWriter::open(const QString& path, const QString& sheetName) {
    m_error.clear();
    m_book = workbook_new(path.toUtf8().constData());
    if (!m_book) {
        m_error = QStringLiteral("无法创建文件 ") + path;
        return false;
    }
    m_sheet = workbook_add_worksheet(m_book, sheetNameOf(sheetName).toUtf8().constData());
    m_dateFormat = workbook_add_format(m_book);
    format_set_num_format(m_dateFormat, "yyyy-mm-dd");
    m_dateTimeFormat = workbook_add_format(m_book);
    format_set_num_format(m_dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    return m_sheet != nullptr;
}

void XlsxWriter::writeText(int row, int col, const QString& text) {
    if (m_sheet && !text.isEmpty())
        worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                               text.toUtf8().constData(), nullptr);
}

void XlsxWriter::writeNumber(int row, int col, double value) {
    if (m_sheet)
        worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                               value, nullptr);
}

void XlsxWriter::writeBool(int row, int col, bool value) {
    if (m_sheet)
        worksheet_write_boolean(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                value ? 1 : 0, nullptr);
}

void XlsxWriter::writeDate(int row, int col, const QDate& d) {
    if (!m_sheet || !d.isValid())
        return;
    lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
    worksheet_write_datetime(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), &dt,
                             m_dateFormat);
}

void XlsxWriter::writeDateTime(int row, int col, const QDateTime& t) {
    if (!m_sheet || !t.isValid())
        return;
    const QDate d = t.date();
    const QTime tm = t.time();
    lxw_datetime dt = {d.year(),  d.month(),   d.day(),
                       tm.hour(), tm.minute(), static_cast<double>(tm.second())};
    worksheet_write_datetime(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), &dt,
                             m_dateTimeFormat);
}

void XlsxWriter::setColumnWidth(int col, double width) {
    if (m_sheet)
        worksheet_set_column(m_sheet, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                             std::min(width, 255.0), nullptr);
}

bool XlsxWriter::close() {
    if (!m_book)
        return false;
    const lxw_error err = workbook_close(m_book);
    m_book = nullptr;
    m_sheet = nullptr;
    if (err != LXW_NO_ERROR) {
        m_error = QString::fromUtf8(lxw_strerror(err));
        return false;
    }
    return true;
}

}  // namespace office
