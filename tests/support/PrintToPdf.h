#pragma once

#include "platform/windows/DialogRunner.h"

#include <gtest/gtest.h>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>

// The next dialog must be the printer dialog: it is accepted and prints into the PDF file pdf.
inline void printNextToPdf(ui::ScriptedDialogs& dialogs, const QString& pdf) {
    dialogs.onNext([pdf](QDialog* d) {
        auto* pd = qobject_cast<QPrintDialog*>(d);
        ASSERT_NE(pd, nullptr);
        // Accepting applies the dialog's own settings; the file is chosen after that.
        pd->accept();
        pd->printer()->setOutputFormat(QPrinter::PdfFormat);
        pd->printer()->setOutputFileName(pdf);
    });
}
