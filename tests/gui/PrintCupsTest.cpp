// Print list through the real spooler: the window's Print list with no printer
// hook, so the job goes to the system's default printer. Meant for a CUPS-PDF
// queue set as the default (tests/stages/40-print-cups.sh sets one up);
// VORTELLO_PRINT_OUT names the folder the queue writes its PDF files to. With
// that variable unset the test skips, so that it never prints on paper.

#include "GuiFixture.h"
#include "UnitMain/PrintLayout.h"
#include "UnitMain/ResultsModel.h"
#include "UnitMain/UnitMain.h"
#include "platform/Application.h"
#include "platform/Seams.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <memory>
#include <string>

class TestPrintCups : public QObject {
    Q_OBJECT

  private:
    QString OutDir;

    QSet<QString> PdfFiles() const {
        const QStringList names = QDir(OutDir).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        return QSet<QString>(names.begin(), names.end());
    }

    // The page count pdfinfo reads from file, or -1 while it cannot read it
    // (the spooler may still be writing).
    static int PdfInfoPages(const QString& file) {
        QProcess pdfinfo;
        pdfinfo.start(QStringLiteral("pdfinfo"), {file});
        if (!pdfinfo.waitForFinished(30000) || pdfinfo.exitCode() != 0) {
            return -1;
        }
        const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)\\s*$"),
                                       QRegularExpression::MultilineOption);
        const auto match = pages.match(QString::fromLocal8Bit(pdfinfo.readAllStandardOutput()));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

  private slots:
    void initTestCase() {
        OutDir = qEnvironmentVariable("VORTELLO_PRINT_OUT");
        if (OutDir.isEmpty()) {
            QSKIP("VORTELLO_PRINT_OUT is not set: run tests/stages/40-print-cups.sh");
        }
        QVERIFY2(QFileInfo(OutDir).isDir(), qPrintable(OutDir));
        QVERIFY2(!QPrinterInfo::defaultPrinter().isNull(), "no default printer is set");
    }

    void printsAFewHundredWordsThroughTheSpooler() {
        TGuiFixture fx; // no printer hook: the job goes to the default printer
        TFormMain& form = *fx.Start();
        const int words = 300;
        for (int i = 0; i < words; ++i) {
            fx.Ui().Model->Add("word" + std::to_string(1000 + i));
        }
        fx.Ui().Model->Publish();

        // What the layout must come to on this printer's pages.
        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        const int lineHeight = QFontMetrics(PrintFont(), &printer).height() + 2;
        int perPage = 1;
        while (perPage * lineHeight <= printer.height() - 2 * lineHeight) {
            ++perPage;
        }
        const int expectedPages = words / perPage + 1;
        QVERIFY2(expectedPages > 1, "the list should need more than one page");

        const QSet<QString> before = PdfFiles();
        TriggerCommand(&form, "Action_PrintList");
        QCOMPARE(fx.Boxes.size(), std::size_t{1}); // the confirmation, no error box
        QCOMPARE(fx.Boxes[0].Kind, Seams::TBoxKind::OkCancel);

        // The spooler converts and writes the file on its own time.
        QString produced;
        int pages = -1;
        const QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired()) {
            const QSet<QString> now = PdfFiles() - before;
            if (!now.isEmpty()) {
                QCOMPARE(now.size(), 1); // one job
                produced = QDir(OutDir).filePath(*now.begin());
                pages = PdfInfoPages(produced);
                if (pages > 0) {
                    break;
                }
            }
            QThread::msleep(250);
        }
        QVERIFY2(!produced.isEmpty(), "no PDF came out of the spooler within two minutes");
        QCOMPARE(pages, expectedPages);
        qInfo("%s: %d pages of %d lines for %d words", qPrintable(produced), pages, perPage, words);
        // Kept only when the check fails, for a look at what came out.
        QFile::remove(produced);
    }
};

VORTELLO_WINDOW_TEST_MAIN(TestPrintCups)

#include "PrintCupsTest.moc"
