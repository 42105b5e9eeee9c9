// The vortello program as a whole: whatever state its settings file is in,
// it starts; only a failure while the languages start that no fallback can
// mend ends it with code 217 before any window exists.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The program with its settings in root: config/ is the user's folder,
// xdg/ the system's.
struct TRun {
    QTemporaryDir Root;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    QProcess Program;
    bool NoFileSize = false; // as under `ulimit -f 0`

    TRun() {
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Env.insert(QStringLiteral("HOME"), Root.path());
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Root.filePath(QStringLiteral("config")));
        Env.insert(QStringLiteral("XDG_CONFIG_DIRS"), Root.filePath(QStringLiteral("xdg")));
    }
    ~TRun() {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished(10000);
        }
    }
    QString Store() const { return Root.filePath(QStringLiteral("config/Zembrava/VORTELLO.reg")); }
    void Start() {
        Program.setProcessEnvironment(Env);
        if (NoFileSize) {
            Program.setChildProcessModifier([] {
                struct rlimit none {};
                ::setrlimit(RLIMIT_FSIZE, &none);
            });
        }
        Program.start(QStringLiteral(VORTELLO_EXE), {});
    }
};

} // namespace

class TestStartUp : public QObject {
    Q_OBJECT

  private slots:
    void languageStartFailureEndsWith217() {
        TRun run;
        // An installation folder of a type no folder can have: nothing to
        // fall back on, as the store says where the languages are.
        QVERIFY(QDir().mkpath(run.Root.filePath(QStringLiteral("config/Zembrava"))));
        QFile store(run.Store());
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write("Windows Registry Editor Version 5.00\n\n"
                    "[HKEY_CURRENT_USER\\Software\\Zembrava\\VORTELLO]\n\"InstallDir\"=dword:1\n");
        store.close();
        run.Start();
        QVERIFY(run.Program.waitForFinished(30000));
        QCOMPARE(run.Program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.Program.exitCode(), 217);
        // Qt may warn about the environment first; the report is the last two lines.
        QList<QByteArray> lines = run.Program.readAllStandardError().trimmed().split('\n');
        QVERIFY(lines.size() >= 2);
        lines = lines.mid(lines.size() - 2);
        QVERIFY2(QRegularExpression(QStringLiteral("^Runtime error 217 at [0-9A-F]{16}$"))
                     .match(QString::fromLatin1(lines[0]))
                     .hasMatch(),
                 lines[0].constData());
        QCOMPARE(lines[1], QByteArray("The interface languages could not be loaded: Invalid data "
                                      "type for 'InstallDir'"));
    }

    // The window comes up (and waits for the user) with a store it cannot
    // write; it neither ends with 217 nor dies of a signal.
    void startsWithAStoreItCannotWrite_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("settings folder below a plain file") << "below a file";
        QTest::newRow("a FIFO in the store's place") << "fifo";
        QTest::newRow("no file size allowed (ulimit -f 0)") << "ulimit";
        QTest::newRow("no HOME") << "no home";
    }

    void startsWithAStoreItCannotWrite() {
        QFETCH(QString, state);
        TRun run;
        if (state == QLatin1String("below a file")) {
            QFile blocker(run.Root.filePath(QStringLiteral("file")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            run.Env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           run.Root.filePath(QStringLiteral("file/config")));
        } else if (state == QLatin1String("fifo")) {
            QVERIFY(QDir().mkpath(run.Root.filePath(QStringLiteral("config/Zembrava"))));
            QCOMPARE(::mkfifo(QFile::encodeName(run.Store()).constData(), 0600), 0);
        } else if (state == QLatin1String("ulimit")) {
            run.NoFileSize = true;
        } else {
            run.Env.remove(QStringLiteral("HOME"));
            run.Env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        }
        run.Start();
        QVERIFY(run.Program.waitForStarted(30000));
        QVERIFY2(!run.Program.waitForFinished(3000),
                 run.Program.readAllStandardError().constData());
        QCOMPARE(run.Program.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestStartUp)

#include "StartUpTest.moc"
