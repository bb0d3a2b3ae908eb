#include "platform/office/XlsxWriter.h"

#include <xlsxwriter.h>
#include <QDir>
#include <QFile>

namespace office {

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
    // Rows go to a temporary file as they are written, not into memory.
    QByteArray tmp = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options = {LXW_TRUE, tmp.data(), LXW_FALSE};
    m_book = workbook_new_opt(path.toUtf8().constData(), &options);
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

int XlsxWriter::addStyle(const XlsxCellStyle& style) {
    const int known = static_cast<int>(m_styles.indexOf(style));
    if (known >= 0 || !m_book)
        return known;
    lxw_format* f = workbook_add_format(m_book);
    if (!style.numberFormat.isEmpty())
        format_set_num_format(f, style.numberFormat.toUtf8().constData());
    if (style.bold)
        format_set_bold(f);
    if (style.fontSize > 0)
        format_set_font_size(f, style.fontSize);
    if (style.fontColor.isValid())
        format_set_font_color(f, static_cast<lxw_color_t>(style.fontColor.rgb() & 0xFFFFFF));
    if (style.fill.isValid()) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, static_cast<lxw_color_t>(style.fill.rgb() & 0xFFFFFF));
    }
    if (style.centred)
        format_set_align(f, LXW_ALIGN_CENTER);
    if (style.bottom)
        format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
    if (style.border)
        format_set_border(f, LXW_BORDER_THIN);
    m_styles << style;
    m_formats << f;
    return static_cast<int>(m_formats.size()) - 1;
}

void XlsxWriter::writeText(int row, int col, const QString& text, int style) {
    if (!m_sheet)
        return;
    if (text.isEmpty()) {
        if (style >= 0)
            writeBlank(row, col, style);
        return;
    }
    worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                           text.toUtf8().constData(), format(style));
}

void XlsxWriter::writeNumber(int row, int col, double value, int style) {
    if (m_sheet)
        worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                               value, format(style));
}

void XlsxWriter::writeBool(int row, int col, bool value, int style) {
    if (m_sheet)
        worksheet_write_boolean(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                value ? 1 : 0, format(style));
}

void XlsxWriter::writeBlank(int row, int col, int style) {
    if (m_sheet && style >= 0)
        worksheet_write_blank(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                              format(style));
}

void XlsxWriter::writeDate(int row, int col, const QDate& d, int style) {
    if (!m_sheet || !d.isValid())
        return;
    lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
    worksheet_write_datetime(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), &dt,
                             style >= 0 ? format(style) : m_dateFormat);
}

void XlsxWriter::writeDateTime(int row, int col, const QDateTime& t, int style) {
    if (!m_sheet || !t.isValid())
        return;
    const QDate d = t.date();
    const QTime tm = t.time();
    lxw_datetime dt = {d.year(),  d.month(),   d.day(),
                       tm.hour(), tm.minute(), static_cast<double>(tm.second())};
    worksheet_write_datetime(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), &dt,
                             style >= 0 ? format(style) : m_dateTimeFormat);
}

void XlsxWriter::writeMerged(int row, int firstCol, int lastCol, const QString& text, int style) {
    if (!m_sheet)
        return;
    if (lastCol <= firstCol) {
        writeText(row, firstCol, text, style);
        return;
    }
    worksheet_merge_range(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(firstCol),
                          static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(lastCol),
                          text.toUtf8().constData(), format(style));
}

void XlsxWriter::setRowHeight(int row, double points) {
    if (m_sheet)
        worksheet_set_row(m_sheet, static_cast<lxw_row_t>(row), points, nullptr);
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
    m_styles.clear();
    m_formats.clear();
    if (err != LXW_NO_ERROR) {
        m_error = QString::fromUtf8(lxw_strerror(err));
        return false;
    }
    return true;
}

}  // namespace office
