// Save list and Print list driven through the real main window offscreen: the
// dialogs and boxes are answered through the seams, errors travel to the
// application's error box, and printed pages land in a PDF.

#include "GuiFixture.h"
#include "OutputFiles.h"
#include "UnitMain/PrintLayout.h"
#include "UnitMain/ResultsModel.h"
#include "UnitMain/UnitMain.h"
#include "platform/Application.h"
#include "platform/Seams.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Words = std::vector<std::string>;

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

Words NumberedWords(int count) {
    Words words;
    for (int i = 0; i < count; ++i) {
        words.push_back("w" + std::to_string(1000 + i)); // sorted as generated
    }
    return words;
}

// Lines on a page of printer: a page goes on while the next line's top does
// not lie below the page height minus two line heights.
int LinesPerPage(QPrinter& printer) {
    const int lineHeight = QFontMetrics(PrintFont(), &printer).height() + 2;
    int perPage = 1;
    while (perPage * lineHeight <= printer.height() - 2 * lineHeight) {
        ++perPage;
    }
    return perPage;
}

// Pages for a list of short entries, one line each; a list that fills its
// last page exactly gets a blank page after it.
int ExpectedPages(QPrinter& printer, int lines) {
    return lines / LinesPerPage(printer) + 1;
}

std::unique_ptr<QPrinter> PdfPrinter(const QString& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setDocName(QStringLiteral("not emptied"));
    return printer;
}

} // namespace

class TestResultList : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TGuiFixture> Fx;
    TFormMain* Form = nullptr;
    std::vector<Seams::TFileDialogRequest> SaveDialogs;

    void Fill(const Words& words) {
        for (const std::string& w : words) {
            Fx->Ui().Model->Add(w);
        }
        Fx->Ui().Model->Publish();
    }

    Words Shown() const {
        Words words;
        const TResultsModel& model = *Fx->Ui().Model;
        for (int row = 0; row < model.rowCount(QModelIndex()); ++row) {
            words.emplace_back(model.Text(row));
        }
        return words;
    }

    // Runs the command the way a click does: as an event of the loop, so an
    // error it raises ends in the application's error box.
    std::vector<QString> ErrorBoxes() const {
        std::vector<QString> texts;
        for (const auto& box : Fx->Boxes) {
            if (box.Kind == Seams::TBoxKind::Critical) {
                texts.push_back(box.Text);
            }
        }
        return texts;
    }

    int Confirmations() const {
        int n = 0;
        for (const auto& box : Fx->Boxes) {
            n += box.Kind == Seams::TBoxKind::OkCancel;
        }
        return n;
    }

    void SaveAs(const QString& path) {
        Seams::Hooks().SaveFileName = [this, path](const auto& request) {
            SaveDialogs.push_back(request);
            return path;
        };
    }

  private slots:
    // A language of the test's own gives every text a value no built-in has.
    void init() {
        SaveDialogs.clear();
        Fx = std::make_unique<TGuiFixture>();
        Seams::Hooks().SaveFileName = [](const auto&) { return QString(); };
        Seams::Hooks().DefaultPrinter = []() -> std::unique_ptr<QPrinter> {
            QTest::qFail("no printer was expected in this test", __FILE__, __LINE__);
            return nullptr;
        };
        Form = Fx->StartWith({FullTestLanguage(1, "Alpha")});
    }

    void cleanup() { Fx.reset(); }

    // ------------------------------------------------------------ Save list

    void saveWritesTheListInOrder_data() {
        QTest::addColumn<Words>("added");
        QTest::addColumn<QByteArray>("old"); // "<none>": no file before
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("two words, sorted, eight bytes")
            << Words{"ba", "ab"} << QByteArray("<none>") << QByteArray("ab\r\nba\r\n");
        QTest::newRow("empty list, empty file") << Words{} << QByteArray("<none>") << QByteArray();
        QTest::newRow("overwrites a longer file without asking")
            << Words{"ab"} << QByteArray("old content, much longer than the list\r\n")
            << QByteArray("ab\r\n");
        QTest::newRow("bytes unconverted")
            << Words{"\xe9t\xe9", "caf\xc3\xa9"} << QByteArray("<none>")
            << QByteArray("caf\xc3\xa9\r\n\xe9t\xe9\r\n");
    }

    void saveWritesTheListInOrder() {
        QFETCH(Words, added);
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.txt"));
        if (old != "<none>") {
            QVERIFY(WriteBytes(path, old));
        }
        Fill(added);
        const Words before = Shown();
        SaveAs(path);

        TriggerCommand(Form, "Action_SaveList");

        QCOMPARE(ReadAll(path), saved);
        QCOMPARE(ErrorBoxes(), std::vector<QString>{});
        QCOMPARE(Fx->Boxes.size(), std::size_t{0}); // no "replace?" question
        QCOMPARE(Shown(), before);
        QCOMPARE(SaveDialogs.size(), std::size_t{1});
        QCOMPARE(SaveDialogs[0].DefaultSuffix, QStringLiteral("txt"));
        QCOMPARE(SaveDialogs[0].Filter,
                 QStringLiteral("Text TXT (*.txt) (*.txt);;Any File(*.*) (*)"));
    }

    // Save list opens in the user's documents folder (home while there is
    // none), then in the folder of the last save; the file types are named
    // in the interface's language.
    void saveOpensInTheLastSavesFolder_data() {
        QTest::addColumn<bool>("documents");
        QTest::newRow("documents folder") << true;
        QTest::newRow("no documents folder") << false;
    }

    void saveOpensInTheLastSavesFolder() {
        QFETCH(bool, documents);
        Fx->Stop();
        TTestLanguage language = FullTestLanguage(1, "Alpha");
        language.Messages["TextFilesFilter"] = "Alpha text";
        language.Messages["AnyFileFilter"] = "Alpha any";
        const QString documentsFolder =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(documentsFolder.startsWith(QDir::homePath() + QLatin1Char('/')));
        if (documents) {
            QVERIFY(QDir().mkpath(documentsFolder));
        }
        Form = Fx->StartWith({language});
        Fill({"ab"});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.txt"));
        SaveAs(path);
        TriggerCommand(Form, "Action_SaveList");
        TriggerCommand(Form, "Action_SaveList");
        QCOMPARE(SaveDialogs.size(), std::size_t{2});
        QCOMPARE(SaveDialogs[0].Directory, documents ? documentsFolder : QDir::homePath());
        QCOMPARE(SaveDialogs[1].Directory, dir.path());
        QCOMPARE(SaveDialogs[0].Filter, QStringLiteral("Alpha text (*.txt);;Alpha any (*)"));
        QCOMPARE(ErrorBoxes(), std::vector<QString>{});
    }

    void cancelledSaveWritesNothing() {
        QTemporaryDir dir;
        Fill({"ab"});
        Seams::Hooks().SaveFileName = [this](const auto& request) {
            SaveDialogs.push_back(request);
            return QString();
        };
        TriggerCommand(Form, "Action_SaveList");
        QCOMPARE(SaveDialogs.size(), std::size_t{1});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
        QCOMPARE(Fx->Boxes.size(), std::size_t{0});
    }

    // Every failure ends in the error box with the list unchanged, and a file
    // that was there before is left exactly as it was.
    void failedSaveShowsTheErrorAndKeepsTheOldFile_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("folder missing") << QStringLiteral("missing folder");
        QTest::newRow("disk full before the end") << QStringLiteral("full");
        QTest::newRow("full device") << QStringLiteral("device");
        QTest::newRow("FIFO nobody reads") << QStringLiteral("fifo");
    }

    void failedSaveShowsTheErrorAndKeepsTheOldFile() {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const Words words = NumberedWords(3000);
        Fill(words);
        const QByteArray old = "the previous list\r\n";
        QString path = dir.filePath(QStringLiteral("list.txt"));
        QVERIFY(WriteBytes(path, old));
        QString expected;
        std::unique_ptr<TFileSizeLimit> limit;
        if (how == QStringLiteral("missing folder")) {
            path = dir.filePath(QStringLiteral("missing/list.txt"));
            expected =
                QStringLiteral("Cannot create file \"%1\". No such file or directory.").arg(path);
        } else if (how == QStringLiteral("full")) {
            limit = std::make_unique<TFileSizeLimit>(1000);
            expected = QStringLiteral("Cannot write file \"%1\". File too large.").arg(path);
        } else if (how == QStringLiteral("fifo")) {
            // Refused at once: the window must not wait for a reader.
            path = dir.filePath(QStringLiteral("fifo"));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            expected =
                QStringLiteral("Cannot create file \"%1\". No such device or address.").arg(path);
        } else {
            path = FullDevice(dir);
            if (path.isEmpty()) {
                QSKIP("no full device on this system");
            }
            expected =
                QStringLiteral("Cannot write file \"%1\". No space left on device.").arg(path);
        }
        SaveAs(path);

        TriggerCommand(Form, "Action_SaveList");
        limit.reset();

        QCOMPARE(ErrorBoxes(), std::vector<QString>{expected});
        QCOMPARE(Shown(), words);
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("list.txt"))), old);
        if (how == QStringLiteral("fifo")) {
            QVERIFY2(QFileInfo(path).exists() && !QFileInfo(path).isFile(),
                     "the FIFO was replaced by a file");
        } else if (how == QStringLiteral("device")) {
            struct stat st {};
            QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
            QVERIFY2(S_ISCHR(st.st_mode), "the device was replaced by a file");
        } else {
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("list.txt")});
        }
    }

    // ------------------------------------------------------------ Print list

    void cancelPrintsNothing() {
        Fill({"ab", "ba"});
        Fx->NextAnswer = false;
        TriggerCommand(Form, "Action_PrintList"); // the printer hook fails the test if asked
        QCOMPARE(Fx->Boxes.size(), std::size_t{1});
        const Seams::TMessageBoxRequest& box = Fx->Boxes[0];
        QCOMPARE(box.Kind, Seams::TBoxKind::OkCancel);
        QCOMPARE(box.Owner, static_cast<QWidget*>(Form));
        QCOMPARE(box.Caption, QStringLiteral("Alpha Warning"));
        QCOMPARE(box.Text, QStringLiteral("Alpha PrintPrompt"));
    }

    void printSendsOneJobWithThePages_data() {
        QTest::addColumn<int>("words"); // -1: exactly one full page
        QTest::newRow("empty list, one blank page") << 0;
        QTest::newRow("a few words") << 3;
        QTest::newRow("several pages") << 500;
        QTest::newRow("full last page, trailing blank page") << -1;
    }

    void printSendsOneJobWithThePages() {
        QFETCH(int, words);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        int jobs = 0;
        std::unique_ptr<QPrinter> probe = PdfPrinter(dir.filePath(QStringLiteral("unused.pdf")));
        if (words < 0) {
            words = LinesPerPage(*probe);
        }
        Fill(NumberedWords(words));
        Seams::Hooks().DefaultPrinter = [&]() {
            ++jobs;
            return PdfPrinter(pdf);
        };
        TriggerCommand(Form, "Action_PrintList");

        QCOMPARE(ErrorBoxes(), std::vector<QString>{});
        QCOMPARE(jobs, 1);
        QCOMPARE(Confirmations(), 1);
        QCOMPARE(PdfPages(pdf), ExpectedPages(*probe, words));
        // The hook's printer came with a title of its own; the job has none.
        QVERIFY2(ReadAll(pdf).contains("/Title ()"), "the document title was not emptied");
        QCOMPARE(Shown(), NumberedWords(words));
    }

    void noDefaultPrinterIsAnError() {
        Fill({"ab"});
        Seams::Hooks().DefaultPrinter = []() -> std::unique_ptr<QPrinter> { return nullptr; };
        TriggerCommand(Form, "Action_PrintList");
        QCOMPARE(ErrorBoxes(), std::vector<QString>{QStringLiteral(
                                   "There is no default printer currently selected.")});
        QCOMPARE(Shown(), Words{"ab"});
    }

    // The window keeps handling events while a long list spools; a second
    // Print list then is refused and the first job still completes.
    void secondPrintWhileSpoolingIsRefused() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        const Words words = NumberedWords(500);
        Fill(words);
        int jobs = 0;
        std::unique_ptr<QPrinter> probe = PdfPrinter(dir.filePath(QStringLiteral("unused.pdf")));
        QVERIFY(ExpectedPages(*probe, 500) > 2);
        Seams::Hooks().DefaultPrinter = [&]() {
            ++jobs;
            // Runs while the first job is being laid out.
            QMetaObject::invokeMethod(Fx->Ui().Action_PrintList, &QAction::trigger,
                                      Qt::QueuedConnection);
            return PdfPrinter(pdf);
        };
        TriggerCommand(Form, "Action_PrintList");

        QCOMPARE(ErrorBoxes(), std::vector<QString>{QStringLiteral("Printing in progress.")});
        QCOMPARE(Confirmations(), 2);
        QCOMPARE(jobs, 1);
        QCOMPARE(PdfPages(pdf), ExpectedPages(*probe, 500));
        QVERIFY(!PrintingInProgress());
    }
};

VORTELLO_WINDOW_TEST_MAIN(TestResultList)

#include "ResultListTest.moc"
