// Ending the program while a scan runs: the window stays up and usable and
// the program ends only when the scan has ended. Each case runs the real
// event loop, which is why these live apart from the other window tests.

#include "GuiFixture.h"
#include "UnitMain/UnitMain.h"
#include "platform/Application.h"
#include "search/SearchWords.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

// Starts a scan inside the real event loop, asks the program to end from within the scan's own
// event pumps, and checks that exec() returns 0 with the full result in the window. A
// zero-interval timer sends the request on its first tick during the scan and on later ticks
// checks that the window stays usable. A second case exits with no scan running. In both, a
// watchdog ends the loop with 99, so a program that does not end fails instead of hanging.
class TestExitDuringScan : public QObject {
    Q_OBJECT

  private slots:
    void programEndsWhenTheScanHasEnded_data() {
        QTest::addColumn<QString>("request");
        QTest::newRow("Exit") << "exit";
        QTest::newRow("close box") << "close";
        QTest::newRow("quit from the desktop") << "quit";
    }

    void programEndsWhenTheScanHasEnded() {
        QFETCH(QString, request);
        TGuiFixture fx;
        fx.RegisterInstallDir(fx.InstallDir());
        fx.InstallLanguages({FullTestLanguage(1, "Alpha")});
        TFormMain* form = fx.Start();
        QByteArrayList lines;
        for (int i = 0; i < 5000; ++i) {
            // Odd i gives ab and even i gives ba, 2500 of each. Both pass for the word ab, so the
            // list must hold 5000 rows, with ab sorted first and ba last.
            lines << (i % 2 ? "ab" : "ba");
        }
        const QString dictionary = fx.WriteFile(QStringLiteral("d.txt"), lines.join('\n'));

        int pumpsAfterRequest = 0;
        bool usableAfterRequest = true;
        QTimer poll; // fires inside the scan's event pumps
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, form, [&] {
            if (!form->Searching()) {
                return;
            }
            // Zero means the request is still to be sent. The count goes up after either branch,
            // so the request goes out once, and a total above 1 proves that the scan went on
            // pumping events after it.
            if (pumpsAfterRequest == 0) {
                if (request == QLatin1String("exit")) {
                    TriggerCommand(form, "Action_Exit");
                } else if (request == QLatin1String("close")) {
                    form->windowHandle()->close();
                } else {
                    QCoreApplication::quit();
                }
            } else {
                usableAfterRequest =
                    usableAfterRequest && form->isVisible() && fx.Ui().EditDicFileName->isEnabled();
            }
            ++pumpsAfterRequest;
        });
        poll.start();
        // Queued rather than called, so that the search starts inside exec(), where a request to
        // quit has a loop to end.
        QTimer::singleShot(0, form,
                           [&] { SearchWithEnter(*form, dictionary, QStringLiteral("ab")); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(20000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(pumpsAfterRequest > 1);
        QVERIFY(usableAfterRequest);
        QCOMPARE(fx.Ui().NumberWords->text(), QStringLiteral("Alpha Words1 5000 Alpha Words2"));
        QCOMPARE(ShownResults(*form).size(), 5000);
        QCOMPARE(ShownResults(*form).first(), QStringLiteral("ab"));
        QCOMPARE(ShownResults(*form).last(), QStringLiteral("ba"));
    }

    void exitWhileIdleEndsAtOnce() {
        TGuiFixture fx;
        TFormMain* form = fx.Start();
        QTimer::singleShot(0, form, [form] { TriggerCommand(form, "Action_Exit"); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(20000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

VORTELLO_WINDOW_TEST_MAIN(TestExitDuringScan)

#include "ExitDuringScanTest.moc"
