// The vortello program as a whole: a failure while the languages start ends
// it with code 217 before any window exists.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestStartUp : public QObject {
    Q_OBJECT

  private slots:
    void languageStartFailureEndsWith217() {
        QTemporaryDir root;
        // The settings folder lies below a plain file, so the store cannot be
        // created and the language unit cannot remember its language.
        QFile blocker(root.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), root.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("file/config")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), root.filePath(QStringLiteral("xdg")));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VORTELLO_EXE), {});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 217);
        // Qt may warn about the environment first; the report is the last two lines.
        QList<QByteArray> lines = program.readAllStandardError().trimmed().split('\n');
        QVERIFY(lines.size() >= 2);
        lines = lines.mid(lines.size() - 2);
        QVERIFY2(QRegularExpression(QStringLiteral("^Runtime error 217 at [0-9A-F]{16}$"))
                     .match(QString::fromLatin1(lines[0]))
                     .hasMatch(),
                 lines[0].constData());
        QCOMPARE(lines[1], QByteArray("The interface languages could not be loaded: Failed to set "
                                      "data for 'DefaultLangID'"));
    }
};

QTEST_GUILESS_MAIN(TestStartUp)

#include "StartUpTest.moc"
