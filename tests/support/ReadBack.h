#pragma once

// Independent readers of exported files, as a user's office programs would read them:
// LibreOffice (headless, own profile, time limit) for spreadsheets and HTML, shapelib's dbfdump
// for dBase tables, iconv for GBK text.
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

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

// The first sheet (or the HTML table) as CSV rows through LibreOffice; empty when it failed.
inline QList<QStringList> libreOfficeRows(const QString& path) {
    QTemporaryDir work;
    const QString profile =
        QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    QStringList args = {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                        QStringLiteral("-env:UserInstallation=") + profile};
    if (path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
        path.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive))
        args << QStringLiteral("--infilter=HTML (StarCalc)");
    args << QStringLiteral("--convert-to")
         << QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76") << QStringLiteral("--outdir")
         << work.path() << path;
    if (run(QStringLiteral("soffice"), args, 180000).isNull())
        return {};
    const QString base = QFileInfo(path).completeBaseName();
    QFile f(QDir(work.path()).filePath(base + QStringLiteral(".csv")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseCsv(QString::fromUtf8(f.readAll()));
}

// A GBK file as UTF-8 text through iconv; null when iconv refused it.
inline QString gbkFileText(const QString& path) {
    const QByteArray out =
        run(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("GBK"),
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

}  // namespace readback
