#pragma once

#include "base/ReportTemplates.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "forms/FrmReportSet.h"
#include "forms/MDIBase.h"
#include "platform/windows/DialogRunner.h"
#include "platform/windows/PreviewDialog.h"
#include "support/AltKey.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// The bill windows on a fixture's account set, driven by keys: dialogs scripted, screenshots on
// request (JXC_SHOTS), printing through the templates to a PDF read back as text.
template <class Fixture>
class WindowFixture : public Fixture {
protected:
    // The next dialog run must be a D; steps drive it.
    template <class D>
    void next(std::function<void(D&)> steps) {
        m_dialogs.onNext([steps](QDialog* d) {
            auto* typed = dynamic_cast<D*>(d);
            ASSERT_NE(typed, nullptr)
                << d->metaObject()->className() << " " << d->windowTitle().toStdString();
            QApplication::setActiveWindow(d);
            steps(*typed);
        });
    }
    static void show(QWidget* w) {
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
    }
    // A dialog run from the window has closed: the window system makes the window active again,
    // and the field the window moved the focus to meanwhile gets it (a reason of its own).
    static void backFromDialog(QWidget* w) {
        // What the dialog's closing left queued is handled first: it would take the activation
        // again.
        QApplication::processEvents();
        QApplication::setActiveWindow(w->window());
    }
    // Types a number into a column of the current line and leaves it with Enter.
    static void typeInto(TKZCustomDBGrid* grid, const QString& field, const QString& text) {
        grid->setFocus();
        grid->setSelectedIndex(grid->columnByFieldName(field)->index());
        QTest::keyClicks(grid, text);
        QWidget* target = grid->editorShown() ? static_cast<QWidget*>(grid->inplaceEditor()) : grid;
        QTest::keyClick(target, Qt::Key_Return);
    }
    // Alt and the letter: the tool button clicks after showing itself pressed.
    static void alt(QWidget* w, Qt::Key key) {
        // A scripted dialog shown before leaves no active window behind.
        QApplication::setActiveWindow(w->window());
        pressAltKey(w, key);
        QApplication::processEvents();
    }
    // Enter pressed from the focused field runs through the fields of header as a reader sees
    // them (row by row, left to right) until it leaves header; the fields it went through.
    static QStringList expectEnterGoesAsFieldsRead(QWidget* header) {
        QList<QWidget*> visited;
        for (int i = 0; i < 20; ++i) {
            QWidget* f = QApplication::focusWidget();
            if (f && qobject_cast<QComboBox*>(f->parentWidget()))
                f = f->parentWidget();
            if (!f || !header->isAncestorOf(f) || visited.contains(f))
                break;
            visited << f;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QStringList names;
        for (int i = 0; i < visited.size(); ++i) {
            names << visited[i]->objectName();
            if (i == 0)
                continue;
            const QPoint a = visited[i - 1]->mapTo(header, visited[i - 1]->rect().center());
            const QPoint b = visited[i]->mapTo(header, visited[i]->rect().center());
            const bool sameRow = std::abs(a.y() - b.y()) < 8;
            EXPECT_TRUE(sameRow ? b.x() > a.x() : b.y() > a.y())
                << visited[i - 1]->objectName().toStdString() << " -> "
                << visited[i]->objectName().toStdString();
        }
        return names;
    }
    static QString column(TKZCustomDBGrid* grid) {
        const TKZColumn* c = grid->currentColumn();
        return c ? c->fieldName() : QString();
    }
    static void shot(QWidget* w, const QString& name) {
        if (qEnvironmentVariableIsSet("JXC_SHOTS"))
            w->grab().save(qEnvironmentVariable("JXC_SHOTS") + u'/' + name +
                           QStringLiteral(".png"));
    }

    // The starting templates shipped beside the program, in the report folder; false when one
    // could not be copied.
    static bool copyTemplates(const QStringList& files) {
        const QString reports = ReportTemplates::DefaultReportDir();
        QDir().mkpath(reports);
        bool all = true;
        for (const QString& f : files)
            all =
                QFile::copy(QStringLiteral(JXC_SOURCE_DIR "/resources/report/") + f, reports + f) &&
                all;
        return all;
    }
    // 打印 opens the bill's templates; 报表预览, then 导出PDF into the file given.
    void printToPdf(QWidget* w, const QString& pdf) {
        next<TFrmReport>([](TFrmReport& r) {
            ASSERT_GT(r.Rows().recordCount(), 0);
            r.BtPreviewClick();
        });
        next<print::PreviewDialog>([](print::PreviewDialog& d) {
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("导出PDF"))
                    b->click();
        });
        m_dialogs.nextFile(pdf);
        alt(w, Qt::Key_P);
    }
    // The window's last bill, printed into dir, holds every expected text; no message shown.
    void expectLastBillPrints(TMDIBase* w, const QTemporaryDir& dir, const QStringList& expected) {
        show(w);
        QTest::mouseClick(w->BtLast, Qt::LeftButton);
        const QString pdf = dir.filePath(w->ModuleCode() + QStringLiteral(".pdf"));
        printToPdf(w, pdf);
        EXPECT_EQ(this->m_messages.texts(), QStringList());
        const QString text = pdfText(pdf);
        for (const QString& e : expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
    }
    // The text pdftotext reads back from a PDF file.
    static QString pdfText(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(30000))
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    ui::ScriptedDialogs m_dialogs;
};
