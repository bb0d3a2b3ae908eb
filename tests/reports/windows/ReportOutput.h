#pragma once

#include "components/data/KZExcelExport.h"
#include "platform/office/XlsxReader.h"
#include "platform/windows/DialogRunner.h"
#include "reports/windows/GridReport.h"
#include "reports/windows/MDIBaseQuery.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A picture of the window into $JXC_SHOTS, when set.
inline void SaveShot(QWidget* w, const QString& name) {
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        w->grab().save(qEnvironmentVariable("JXC_SHOTS") + u'/' + name + QStringLiteral(".png"));
}

// What a report window gives out: its grid printed to a PDF, and exported to Excel and read back
// (titles in row 0, then the rows).
inline bool PrintsToPdf(TMDIBaseQuery& w) {
    QTemporaryDir out;
    const auto report = w.MakePrintReport();
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    if (!report->report().writePdf(pdf))
        return false;
    QFile f(pdf);
    return f.open(QIODevice::ReadOnly) && f.read(4).startsWith("%PDF");
}

// The export asks where to save through the scripted dialogs of the test; the path answered.
inline QString AnswerSaveDialog(const QString& name) {
    auto* dialogs = dynamic_cast<ui::ScriptedDialogs*>(&ui::DialogRunner::instance());
    EXPECT_NE(dialogs, nullptr);
    if (!dialogs)
        return {};
    const QString path = QDir::temp().filePath(
        name + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".xlsx"));
    QFile::remove(path);
    dialogs->nextFile(path);
    return path;
}

inline office::XlsxSheet ExportedSheet(TMDIBaseQuery& w) {
    const QString written = AnswerSaveDialog(QStringLiteral("report-export-"));
    // The spreadsheet program is never started unasked.
    QStringList opened;
    auto saved = TKZExcelExport::opener();
    TKZExcelExport::opener() = [&opened](const QString& path) { opened << path; };
    w.N7Click();
    TKZExcelExport::opener() = saved;
    EXPECT_TRUE(opened.isEmpty());
    office::XlsxReader reader;
    EXPECT_TRUE(reader.open(written)) << written.toStdString();
    office::XlsxSheet sheet = reader.sheet(0);
    QFile::remove(written);
    return sheet;
}
