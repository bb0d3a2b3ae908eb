#pragma once

// Independent readers of exported files, as a user's office programs would read them:
// LibreOffice (headless, own profile, time limit) for spreadsheets and HTML, shapelib's dbfdump
// for dBase tables, iconv for GBK text, and the parts of an .xlsx package with the look of its
// cells.
#include <zip.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

namespace readback {

// Runs a program; its standard output, or a null array when it could not run or failed.
inline QByteArray run(const QString& program, const QStringList& args, int timeoutMs = 120000) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return {};
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QByteArray out = p.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// The rows of a CSV text (comma separated, double quotes).
inline QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
        } else {
            cell += c;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

// The file as LibreOffice converts it (format: what --convert-to takes, its extension first);
// empty when it failed.
// A page is read by the filter inFilter names, by default Calc's HTML filter.
inline QByteArray libreOfficeConverted(const QString& path, const QString& format,
                                       const QString& inFilter = QString()) {
    QTemporaryDir work;
    const QString profile =
        QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    QStringList args = {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                        QStringLiteral("-env:UserInstallation=") + profile};
    if (path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
        path.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive))
        args << QStringLiteral("--infilter=") +
                    (inFilter.isEmpty() ? QStringLiteral("HTML (StarCalc)") : inFilter);
    args << QStringLiteral("--convert-to") << format << QStringLiteral("--outdir") << work.path()
         << path;
    if (run(QStringLiteral("soffice"), args, 180000).isNull())
        return {};
    const QString base = QFileInfo(path).completeBaseName();
    QFile f(QDir(work.path()).filePath(base + u'.' + format.section(u':', 0, 0)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The first sheet (or the HTML table) as CSV rows through LibreOffice; empty when it failed.
// calc_HTML_WebQuery reads a page as Calc does when it opens one as a spreadsheet.
inline QList<QStringList> libreOfficeRows(const QString& path,
                                          const QString& inFilter = QString()) {
    return parseCsv(QString::fromUtf8(libreOfficeConverted(
        path, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), inFilter)));
}

// The heights in points LibreOffice gives the first rows of the first sheet (through its flat
// ODF form); empty when it failed.
inline QList<double> libreOfficeRowHeights(const QString& path, int rows) {
    QXmlStreamReader x(libreOfficeConverted(path, QStringLiteral("fods")));
    QHash<QString, double> styles;
    QString style;
    QList<double> heights;
    const auto points = [](QStringView v) {
        const QList<std::pair<QStringView, double>> units = {
            {u"in", 72.0}, {u"cm", 72 / 2.54}, {u"mm", 72 / 25.4}, {u"pt", 1.0}};
        for (const auto& [unit, scale] : units)
            if (v.endsWith(unit))
                return v.chopped(unit.size()).toDouble() * scale;
        return 0.0;
    };
    while (!x.atEnd() && heights.size() < rows) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = x.attributes();
        if (x.name() == u"style")
            style = a.value(QStringLiteral("style:name")).toString();
        else if (x.name() == u"table-row-properties")
            styles.insert(style, points(a.value(QStringLiteral("style:row-height"))));
        else if (x.name() == u"table-row")
            for (int n = std::max(1, a.value(QStringLiteral("table:number-rows-repeated")).toInt());
                 n > 0 && heights.size() < rows; --n)
                heights << styles.value(a.value(QStringLiteral("table:style-name")).toString());
    }
    return heights;
}

// A GBK file as UTF-8 text through iconv; null when iconv refused it.
inline QString gbkFileText(const QString& path) {
    const QByteArray out =
        run(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("GBK"),
                                      QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
    return out.isNull() ? QString() : QString::fromUtf8(out);
}

// A GB18030 file as UTF-8 text through iconv; null when iconv refused it.
inline QString gb18030FileText(const QString& path) {
    const QByteArray out =
        run(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("GB18030"),
                                      QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
    return out.isNull() ? QString() : QString::fromUtf8(out);
}

// dbfdump's listing of a .dbf file (header and records), its GBK text made UTF-8 by iconv.
inline QString dbfdumpText(const QString& path) {
    const QByteArray raw =
        run(QStringLiteral("dbfdump"), {QStringLiteral("-h"), QStringLiteral("-r"), path});
    if (raw.isNull())
        return {};
    QTemporaryDir work;
    const QString tmp = work.filePath(QStringLiteral("dump.txt"));
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(raw);
    f.close();
    return gbkFileText(tmp);
}

// One part of a zip package (an .xlsx); empty when it is missing.
inline QByteArray zipEntry(const QString& path, const QString& name) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray out;
    if (zip_file_t* f = zip_fopen(z, name.toUtf8().constData(), 0)) {
        char buf[8192];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            out.append(buf, static_cast<qsizetype>(n));
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

// How a cell of the first sheet of an .xlsx looks, from the package's own XML.
struct XlsxLook {
    QString numberFormat;  // the format code; "General" for none
    bool bold = false;
    QString fill;  // RGB of a solid fill, e.g. "FFC0C0C0"; empty for none
    QString fontColor;
    QString align;  // horizontal alignment; empty for the default
    QString vertical;
    int fontSize = 0;
    bool border = false;
};

class XlsxLooks {
public:
    explicit XlsxLooks(const QString& path) {
        const QByteArray sheet = zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        QXmlStreamReader x(sheet);
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto a = x.attributes();
            if (x.name() == u"c")
                m_cellStyle.insert(a.value(QStringLiteral("r")).toString(),
                                   a.value(QStringLiteral("s")).toInt());
            else if (x.name() == u"mergeCell")
                merged << a.value(QStringLiteral("ref")).toString();
            else if (x.name() == u"col")
                widths.insert(a.value(QStringLiteral("min")).toInt() - 1,
                              a.value(QStringLiteral("width")).toDouble());
        }
        QXmlStreamReader st(zipEntry(path, QStringLiteral("xl/styles.xml")));
        QString part;
        QList<XlsxLook> fonts, fills;
        QList<bool> borders;
        QHash<int, QString> codes;
        while (!st.atEnd()) {
            const auto t = st.readNext();
            if (t != QXmlStreamReader::StartElement)
                continue;
            const auto a = st.attributes();
            const auto n = st.name();
            if (n == u"fonts" || n == u"fills" || n == u"borders" || n == u"cellXfs" ||
                n == u"cellStyleXfs" || n == u"numFmts")
                part = n.toString();
            else if (n == u"numFmt")
                codes.insert(a.value(QStringLiteral("numFmtId")).toInt(),
                             a.value(QStringLiteral("formatCode")).toString());
            else if (n == u"font" && part == u"fonts")
                fonts << XlsxLook();
            else if (n == u"b" && part == u"fonts")
                fonts.last().bold = true;
            else if (n == u"sz" && part == u"fonts")
                fonts.last().fontSize = a.value(QStringLiteral("val")).toInt();
            else if (n == u"color" && part == u"fonts")
                fonts.last().fontColor = a.value(QStringLiteral("rgb")).toString();
            else if (n == u"fill")
                fills << XlsxLook();
            else if (n == u"fgColor" && part == u"fills")
                fills.last().fill = a.value(QStringLiteral("rgb")).toString();
            else if (n == u"border")
                borders << false;
            else if ((n == u"left" || n == u"right" || n == u"top" || n == u"bottom") &&
                     part == u"borders" && !a.value(QStringLiteral("style")).isEmpty())
                borders.last() = true;
            else if (n == u"xf" && part == u"cellXfs") {
                XlsxLook look;
                const int fmt = a.value(QStringLiteral("numFmtId")).toInt();
                look.numberFormat =
                    codes.value(fmt, fmt == 0 ? QStringLiteral("General") : QString::number(fmt));
                look.bold = fonts.value(a.value(QStringLiteral("fontId")).toInt()).bold;
                look.fontColor = fonts.value(a.value(QStringLiteral("fontId")).toInt()).fontColor;
                look.fontSize = fonts.value(a.value(QStringLiteral("fontId")).toInt()).fontSize;
                look.fill = fills.value(a.value(QStringLiteral("fillId")).toInt()).fill;
                look.border = borders.value(a.value(QStringLiteral("borderId")).toInt());
                m_xfs << look;
            } else if (n == u"alignment" && part == u"cellXfs" && !m_xfs.isEmpty()) {
                m_xfs.last().align = a.value(QStringLiteral("horizontal")).toString();
                m_xfs.last().vertical = a.value(QStringLiteral("vertical")).toString();
            }
        }
    }
    // The look of a cell by its address ("B3").
    XlsxLook at(const QString& ref) const { return m_xfs.value(m_cellStyle.value(ref)); }
    bool has(const QString& ref) const { return m_cellStyle.contains(ref); }

    QStringList merged;
    QHash<int, double> widths;  // by column from 0

private:
    QHash<QString, int> m_cellStyle;
    QList<XlsxLook> m_xfs;
};

}  // namespace readback
