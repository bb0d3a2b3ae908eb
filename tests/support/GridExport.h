#pragma once

#include "components/controls/KZEdits.h"
#include "components/controls/KZStdCtrls.h"
#include "components/data/FrmTranOut.h"
#include "components/data/KZDBGrid.h"
#include "platform/office/DbfFile.h"
#include "platform/office/XlsxReader.h"
#include "platform/windows/DialogRunner.h"
#include "support/ReadBack.h"
#include "support/TitleMenu.h"

#include <QRegularExpression>

// 数据输出 as a user takes it: the title menu's item, the format picked in the export window, the
// file named (Word and Excel: answered to their own save question), 确定. Returns the file the
// window wrote, empty when it wrote none.
inline QString ExportThroughTitleMenu(ui::ScriptedDialogs& dialogs, TKZCustomDBGrid* grid,
                                      TFrmTranOut::Format format, const QString& file) {
    const bool asksItself = format == TFrmTranOut::fmtWord || format == TFrmTranOut::fmtExcel;
    if (asksItself)
        dialogs.nextFile(file);
    QString written;
    dialogs.onNext([&](QDialog* d) {
        auto* w = dynamic_cast<TFrmTranOut*>(d);
        if (!w)
            return;
        w->choose(format);
        if (!asksItself)
            w->EdtFileName->setText(file);
        w->BtnOK->click();
        written = w->writtenFile();
    });
    ChooseTitleMenuItem(grid, QStringLiteral("数据输出"));
    return written;
}

// The columns an exported file holds: a text file's caption row, an HTML table's header cells,
// a workbook's first row, a dBase table's field names.
inline QStringList ExportedColumns(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    QStringList columns;
    if (suffix == u"dbf") {
        office::DbfTable t;
        if (office::readDbf(path, &t))
            for (const office::DbfField& f : t.fields)
                columns << f.name;
    } else if (suffix == u"xlsx") {
        office::XlsxReader reader;
        if (reader.open(path))
            for (int c = 0; c < reader.sheet(0).columnCount; ++c)
                columns << reader.sheet(0).cell(0, c).text;
    } else if (suffix == u"html") {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            static const QRegularExpression th(QStringLiteral("<th[^>]*>([^<]*)</th>"));
            for (const auto& m : th.globalMatch(QString::fromUtf8(f.readAll())))
                columns << m.captured(1);
        }
    } else {
        const QString first = readback::gb18030FileText(path).section(QStringLiteral("\r\n"), 0, 0);
        for (QString c : first.split(u'\t', Qt::SkipEmptyParts))
            columns << c.remove(u'"');
    }
    return columns;
}
