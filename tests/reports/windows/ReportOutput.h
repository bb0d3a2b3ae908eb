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

// The export asks where to save through the scripted dialogs of the test.
inline void AnswerSaveDialog(const QString& name) {
    auto* dialogs = dynamic_cast<ui::ScriptedDialogs*>(&ui::DialogRunner::instance());
    ASSERT_NE(dialogs, nullptr);
    dialogs->nextFile(QDir::temp().filePath(
        name + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".xlsx")));
}

inline office::XlsxSheet ExportedSheet(TMDIBaseQuery& w) {
    AnswerSaveDialog(QStringLiteral("report-export-"));
    QString written;
    auto saved = TKZExcelExport::opener();
    TKZExcelExport::opener() = [&written](const QString& path) { written = path; };
    w.N7Click();
    TKZExcelExport::opener() = saved;
    office::XlsxReader reader;
    EXPECT_TRUE(reader.open(written)) << written.toStdString();
    office::XlsxSheet sheet = reader.sheet(0);
    QFile::remove(written);
    return sheet;
}
