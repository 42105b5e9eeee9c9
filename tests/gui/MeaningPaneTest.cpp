// What does it mean?: the meanings of a hit in their own small window, from
// a WordNet written by the test, following the selection, and the hint when
// a language has no data.

#include "UnitMain/MeaningPane.h"
#include "GuiFixture.h"
#include "UnitMain/UnitMain.h"
#include "support/MeaningFiles.h"
#include "support/Sandbox.h"

#include <QAction>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

class TestMeaningPane : public QObject {
    Q_OBJECT

    std::unique_ptr<TGuiFixture> Fx;
    TFormMain* Form = nullptr;

    TMeaningPane* Pane() const { return Find<TMeaningPane>(Form, "MeaningPane"); }
    void Select(int row) const {
        Fx->Ui().Results->setCurrentIndex(Fx->Ui().Results->model()->index(row, 0));
    }
    // Waits for the pane to show text that holds the part given.
    void ExpectShown(const QString& part) const {
        const bool shown =
            QTest::qWaitFor([&] { return Pane()->isVisible() && Pane()->Text().contains(part); });
        QVERIFY2(shown, qPrintable(Pane()->Text() + QStringLiteral(" lacks ") + part));
    }

  private slots:
    void init() {
        Fx = std::make_unique<TGuiFixture>();
        Form = Fx->StartWith({FullTestLanguage(1, "Alpha")});
    }
    void cleanup() { Fx.reset(); }

    void meaningsFollowTheSelection() {
        QTemporaryDir dir;
        const std::filesystem::path root = dir.path().toStdString();
        std::filesystem::create_directories(root / "wordnet");
        std::filesystem::create_directories(root / "dictd");
        const TWordNetPart noun =
            WordNetPart('n', {{"retina", "the light-sensitive membrane"}, {"tinsel", "glitter"}});
        WriteFileBytes(root / "wordnet" / "index.noun", noun.Index);
        WriteFileBytes(root / "wordnet" / "data.noun", noun.Data);
        TMeaningFolders folders;
        folders.WordNet = (root / "wordnet").string();
        folders.Dictd = (root / "dictd").string();
        Pane()->SetFolders(folders);
        // An English dictionary by its name.
        SearchWithEnter(*Form,
                        Fx->WriteFile(QStringLiteral("Dict_eng.txt"), "retinas\ntinsel\nlisten\n"),
                        QStringLiteral("aeilnnrsstt"));
        QCOMPARE(ShownResults(*Form), (QStringList{"listen", "retinas", "tinsel"}));
        QVERIFY(!Pane()->isVisible());
        // Selecting alone opens nothing.
        Select(1);
        QVERIFY(!Pane()->isVisible());
        Find<QAction>(Form, "MeaningItem")->trigger();
        // An inflected hit shows its base form.
        ExpectShown(QStringLiteral("retina (noun, WordNet): the light-sensitive membrane"));
        Select(2);
        ExpectShown(QStringLiteral("tinsel (noun, WordNet): glitter"));
        Select(0);
        ExpectShown(QStringLiteral("No meaning found for listen"));
        QVERIFY(!Pane()->accessibleName().isEmpty());
        // The designed window keeps its size.
        QCOMPARE(Form->size(), QSize(491, 337));
    }

    void missingDataNamesThePackage() {
        QTemporaryDir dir;
        TMeaningFolders folders;
        folders.WordNet = (dir.path() + QStringLiteral("/none")).toStdString();
        folders.Dictd = folders.WordNet;
        Pane()->SetFolders(folders);
        SearchWithEnter(*Form, Fx->WriteFile(QStringLiteral("Dict_eng.txt"), "retinas\n"),
                        QStringLiteral("aeinrst"));
        Select(0);
        Find<QAction>(Form, "MeaningItem")->trigger();
        ExpectShown(QString::fromStdString(MissingMeaningsText("eng")));
        ExpectShown(QStringLiteral("wordnet-base"));
    }
};

QTEST_MAIN(TestMeaningPane)
#include "MeaningPaneTest.moc"
