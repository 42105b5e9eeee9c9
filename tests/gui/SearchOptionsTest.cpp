// The search options of the main window, driven as a user would: shown and
// hidden, every option against vortello-find with the same options on the
// same dictionary, the table and its order, the values kept across a
// restart, and phrases that stream in and stop.

#include "GuiFixture.h"
#include "UnitMain/ResultsModel.h"
#include "UnitMain/UnitMain.h"
#include "Version.h"
#include "search/SearchWords.h"
#include "support/StoreFile.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The settings of the options panel for one search.
struct TPanelValues {
    int Blanks = 0;
    QString Min;
    QString Max;
    bool Exact = false;
    bool Unique = false;
    QString Pattern;
    bool Chars = false;
    bool IgnoreCase = false;
    bool Phrases = false;
    int MaxWords = 3;
};

QStringList Lines(const QByteArray& bytes) {
    QStringList lines = QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(TPanelValues)

class TestSearchOptions : public QObject {
    Q_OBJECT

    std::unique_ptr<TGuiFixture> Fx;
    TFormMain* Form = nullptr;

    void StartAlpha() { Form = Fx->StartWith({FullTestLanguage(1, "Alpha")}); }
    void Restart() {
        Fx->Stop();
        Form = Fx->Start();
    }
    template <class T> T* Control(const char* name) const { return Find<T>(Form, name); }
    QAction* OptionsCommand() const { return Control<QAction>("Action_SearchOptions"); }
    QWidget* Panel() const { return Control<QWidget>("SearchOptionsPanel"); }

    void SetPanel(const TPanelValues& v) const {
        Control<QSpinBox>("OptionBlanks")->setValue(v.Blanks);
        Control<QLineEdit>("OptionMinLetters")->setText(v.Min);
        Control<QLineEdit>("OptionMaxLetters")->setText(v.Max);
        Control<QCheckBox>("OptionExact")->setChecked(v.Exact);
        Control<QCheckBox>("OptionUnique")->setChecked(v.Unique);
        Control<QLineEdit>("OptionPattern")->setText(v.Pattern);
        Control<QCheckBox>("OptionChars")->setChecked(v.Chars);
        Control<QCheckBox>("OptionIgnoreCase")->setChecked(v.IgnoreCase);
        Control<QCheckBox>("OptionPhrases")->setChecked(v.Phrases);
        Control<QSpinBox>("OptionMaxWords")->setValue(v.MaxWords);
    }
    TPanelValues PanelValues() const {
        TPanelValues v;
        v.Blanks = Control<QSpinBox>("OptionBlanks")->value();
        v.Min = Control<QLineEdit>("OptionMinLetters")->text();
        v.Max = Control<QLineEdit>("OptionMaxLetters")->text();
        v.Exact = Control<QCheckBox>("OptionExact")->isChecked();
        v.Unique = Control<QCheckBox>("OptionUnique")->isChecked();
        v.Pattern = Control<QLineEdit>("OptionPattern")->text();
        v.Chars = Control<QCheckBox>("OptionChars")->isChecked();
        v.IgnoreCase = Control<QCheckBox>("OptionIgnoreCase")->isChecked();
        v.Phrases = Control<QCheckBox>("OptionPhrases")->isChecked();
        v.MaxWords = Control<QSpinBox>("OptionMaxWords")->value();
        return v;
    }

    // What vortello-find prints for these arguments, in the C locale: its
    // letters are then bytes unless --chars says otherwise, as the window's
    // are.
    static QStringList Finder(const QStringList& arguments) {
        QProcess finder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        finder.setProcessEnvironment(environment);
        finder.start(QStringLiteral(VORTELLO_FIND_EXE), arguments);
        if (!finder.waitForFinished(60000))
            qFatal("vortello-find did not end");
        return Lines(finder.readAllStandardOutput());
    }

    QString StoreText() const {
        QFile file(Fx->Path(QStringLiteral("config/Zembrava/VORTELLO.reg")));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

  private slots:
    void init() {
        Fx = std::make_unique<TGuiFixture>();
        Form = nullptr;
    }
    void cleanup() { Fx.reset(); }

    // On a first start, and whenever the options are hidden, the window is
    // the designed one: its size, one column without a header, and the
    // designed search.
    void hiddenOptionsKeepTheDesignedWindow() {
        StartAlpha();
        QCOMPARE(Form->size(), QSize(491, 337));
        QVERIFY(!Panel()->isVisible());
        QVERIFY(!OptionsCommand()->isChecked());
        QCOMPARE(Fx->Ui().ViewMenu->actions(),
                 (QList<QAction*>{Fx->Ui().LanguagesMenu->menuAction(), OptionsCommand()}));
        QCOMPARE(OptionsCommand()->text(), QStringLiteral("Search options"));
        QCOMPARE(Fx->Ui().Model->columnCount(), 1);
        QVERIFY(Fx->Ui().Results->horizontalHeader()->isHidden());
        // Options set but hidden count for nothing.
        OptionsCommand()->trigger();
        SetPanel({2, QStringLiteral("3"), {}, true, true, QStringLiteral("*b")});
        OptionsCommand()->trigger();
        QCOMPARE(Form->size(), QSize(491, 337));
        QCOMPARE(Fx->Ui().Model->columnCount(), 1);
        SearchWithEnter(*Form, Fx->WriteFile(QStringLiteral("d.txt"), "ba\nab\nab\nabc\nb\n"),
                        QStringLiteral("ab"));
        QCOMPARE(ShownResults(*Form), (QStringList{"ab", "ab", "b", "ba"}));
    }

    // Showing the options grows the window below the designed controls,
    // which keep their places; hiding them shrinks it back; the choice is
    // remembered.
    void showingGrowsTheWindowAndIsRemembered() {
        StartAlpha();
        const QRect results = Fx->Ui().Results->geometry();
        const QRect picture = Fx->Ui().GS->geometry();
        OptionsCommand()->trigger();
        QVERIFY(Panel()->isVisible());
        QCOMPARE(Form->width(), 491);
        QVERIFY(Form->height() > 337 + 100);
        QCOMPARE(Form->minimumSize(), Form->maximumSize());
        QCOMPARE(Panel()->geometry(), QRect(0, 337, 491, Form->height() - 337));
        QCOMPARE(Fx->Ui().Results->geometry(), results);
        QCOMPARE(Fx->Ui().GS->geometry(), picture);
        QCOMPARE(Fx->Ui().Model->columnCount(), 2);
        QVERIFY(!Fx->Ui().Results->horizontalHeader()->isHidden());
        for (QWidget* control : Panel()->findChildren<QWidget*>())
            QVERIFY2(Panel()->rect().contains(control->geometry()),
                     qPrintable(control->objectName()));
        const int height = Form->height();
        Restart();
        QVERIFY(OptionsCommand()->isChecked());
        QCOMPARE(Form->height(), height);
        OptionsCommand()->trigger();
        QCOMPARE(Form->size(), QSize(491, 337));
        Restart();
        QVERIFY(!OptionsCommand()->isChecked());
        QCOMPARE(Form->size(), QSize(491, 337));
    }

    // Every option gives the rows vortello-find gives with the same options
    // on the same dictionary, in the table's order.
    void optionsGiveTheFindersRows_data() {
        QTest::addColumn<TPanelValues>("panel");
        QTest::addColumn<bool>("byLetters");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("finder");
        const QStringList sorted{QStringLiteral("--sort")};
        const QStringList byLength{QStringLiteral("--sort=length")};
        TPanelValues v;
        QTest::newRow("no option") << v << false << "listen" << sorted;
        QTest::newRow("no option, by letters") << v << true << "aeinrst" << byLength;
        v.Blanks = 2;
        v.Min = QStringLiteral("4");
        QTest::newRow("blanks 2, min 4")
            << v << false << "listen" << (sorted + QStringList{"--blanks", "2", "--min", "4"});
        QTest::newRow("blanks 2, min 4, by letters")
            << v << true << "listen" << (byLength + QStringList{"--blanks", "2", "--min", "4"});
        v = TPanelValues();
        v.Exact = true;
        QTest::newRow("every letter")
            << v << false << "aeinrst" << (sorted + QStringList{"--exact"});
        v = TPanelValues();
        v.Max = QStringLiteral("3");
        v.Pattern = QStringLiteral("?[!t]*");
        QTest::newRow("max 3, pattern")
            << v << false << "listen"
            << (sorted + QStringList{"--max", "3", "--pattern", "?[!t]*"});
        v = TPanelValues();
        v.Chars = true;
        v.IgnoreCase = true;
        v.Blanks = 1;
        QTest::newRow("characters, ignore case, blank")
            << v << false << "Élan"
            << (sorted + QStringList{"--chars", "--ignore-case", "--blanks", "1"});
        QTest::newRow("characters, ignore case, blank, by letters")
            << v << true << "Élan"
            << (byLength + QStringList{"--chars", "--ignore-case", "--blanks", "1"});
        v = TPanelValues();
        v.Unique = true;
        QTest::newRow("each word once")
            << v << false << "listen" << (sorted + QStringList{"--unique"});
        v.Min = QStringLiteral("4");
        QTest::newRow("each word once, min 4, by letters")
            << v << true << "dormitory" << (byLength + QStringList{"--unique", "--min", "4"});
        v = TPanelValues();
        v.Phrases = true;
        v.MaxWords = 2;
        v.Min = QStringLiteral("3");
        QTest::newRow("phrases of up to 2 words of 3 letters on")
            << v << false << "dormitory"
            << QStringList{"--phrases", "--max-words", "2", "--min", "3"};
    }

    void optionsGiveTheFindersRows() {
        QFETCH(TPanelValues, panel);
        QFETCH(bool, byLetters);
        QFETCH(QString, word);
        QFETCH(QStringList, finder);
        StartAlpha();
        OptionsCommand()->trigger();
        SetPanel(panel);
        const QString dictionary = Fx->WriteFile(
            QStringLiteral("d.txt"),
            "listen\nsilent\ntinsel\nlens\nlisten\nglisten\ntinsels\nin\nit\nis\nelan\n\xc3\x89lan"
            "\n"
            "lane\nLANE\nnastier\nretains\nretinas\nstainer\nantsier\nairs\nrain\ndormitory\n"
            "dirty\nroom\ndormitory\nmy\nrot\ntory\ndim\nmid\nroomy\nord\nit\nmitry\n");
        if (byLetters)
            Fx->Ui().Results->horizontalHeader()->sectionClicked(1);
        SearchWithEnter(*Form, dictionary, word);
        const QStringList want = Finder(finder + QStringList{word, dictionary});
        QVERIFY(!want.isEmpty());
        QCOMPARE(ShownResults(*Form), want);
        QCOMPARE(Fx->Ui().NumberWords->text(),
                 QStringLiteral("Alpha Words1 %1 Alpha Words2").arg(want.size()));
        QCOMPARE(Fx->Ui().Model->headerData(0, Qt::Horizontal).toString(),
                 panel.Phrases ? QStringLiteral("Phrase") : QStringLiteral("Word"));
        // The letters column counts as the search does: characters, and no
        // spaces between the words of a phrase.
        const QAbstractItemModel* model = Fx->Ui().Results->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QString text = model->index(row, 0).data().toString();
            text.remove(QLatin1Char(' '));
            QCOMPARE(model->index(row, 1).data().toInt(),
                     int(panel.Chars ? text.size() : text.toUtf8().size()));
        }
    }

    // "Each word once" lists a repeated dictionary line once, as
    // vortello-find --unique does, where without it both list it as often
    // as it occurs.
    void eachWordOnce() {
        StartAlpha();
        OptionsCommand()->trigger();
        const QString dictionary =
            Fx->WriteFile(QStringLiteral("d.txt"), "ba\nab\nab\nb\nab\nba\nzz\na\n");
        QCOMPARE(Finder({"--sort", "ab", dictionary}),
                 (QStringList{"a", "ab", "ab", "ab", "b", "ba", "ba"}));
        QCOMPARE(Finder({"--sort", "--unique", "ab", dictionary}),
                 (QStringList{"a", "ab", "b", "ba"}));
        TPanelValues v;
        v.Unique = true;
        SetPanel(v);
        SearchWithEnter(*Form, dictionary, QStringLiteral("ab"));
        QCOMPARE(ShownResults(*Form), (QStringList{"a", "ab", "b", "ba"}));
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Alpha Words1 4 Alpha Words2"));
    }

    // A malformed pattern shows the finder's error in a box and searches
    // nothing; the list stays as it was.
    void malformedPatternShowsTheFindersError() {
        StartAlpha();
        OptionsCommand()->trigger();
        const QString dictionary = Fx->WriteFile(QStringLiteral("d.txt"), "ba\nab\n");
        SearchWithEnter(*Form, dictionary, QStringLiteral("ab"));
        TPanelValues v;
        v.Pattern = QStringLiteral("[ab");
        SetPanel(v);
        QProcess finder;
        finder.start(QStringLiteral(VORTELLO_FIND_EXE),
                     {QStringLiteral("--pattern"), v.Pattern, QStringLiteral("ab"), dictionary});
        QVERIFY(finder.waitForFinished(60000));
        const QString error = Lines(finder.readAllStandardError()).value(0);
        QVERIFY(error.startsWith(QStringLiteral("vortello-find: ")));
        SearchWithEnter(*Form, dictionary, QStringLiteral("a"));
        QCOMPARE(Fx->Boxes.size(), std::size_t(1));
        QCOMPARE(Fx->Boxes[0].Text, error.mid(int(qstrlen("vortello-find: "))));
        QCOMPARE(Fx->Boxes[0].Caption, QStringLiteral("VORTELLO v" VORTELLO_VERSION));
        QCOMPARE(ShownResults(*Form), (QStringList{"ab", "ba"}));
        QCOMPARE(Searching, 0);
        QVERIFY(Fx->Ui().WordInput->isEnabled());
    }

    // Every value comes back after a restart; a missing or malformed one
    // gives its default, and the store keeps whatever else it holds.
    void valuesAreRememberedWithDefaults() {
        StartAlpha();
        OptionsCommand()->trigger();
        TPanelValues v;
        v.Blanks = 7;
        v.Min = QStringLiteral("2");
        v.Max = QStringLiteral("9");
        v.Exact = true;
        v.Unique = true;
        v.Pattern = QStringLiteral("[!x]*é");
        v.Chars = true;
        v.IgnoreCase = true;
        v.MaxWords = 5;
        SetPanel(v);
        Fx->Ui().Results->horizontalHeader()->sectionClicked(1);
        Restart();
        TPanelValues back = PanelValues();
        QCOMPARE(back.Blanks, 7);
        QCOMPARE(back.Min, v.Min);
        QCOMPARE(back.Max, v.Max);
        QVERIFY(back.Exact && back.Unique && back.Chars && back.IgnoreCase && !back.Phrases);
        QCOMPARE(back.Pattern, v.Pattern);
        QCOMPARE(back.MaxWords, 5);
        QCOMPARE(Fx->Ui().Results->horizontalHeader()->sortIndicatorSection(), 1);

        Fx->Stop();
        Fx->RegisterInstallDir(Fx->InstallDir()); // keeps only InstallDir
        QFile store(Fx->Path(QStringLiteral("config/Zembrava/VORTELLO.reg")));
        QVERIFY(store.open(QIODevice::Append));
        store.write("\"SearchOptionsShown\"=dword:00000001\n"
                    "\"OptionBlanks\"=dword:00000100\n" // 256: out of range
                    "\"OptionMinLetters\"=\"4\"\n"      // not a number
                    "\"OptionMaxLetters\"=dword:00000006\n"
                    "\"OptionPattern\"=dword:00000001\n"  // not a string
                    "\"OptionMaxWords\"=dword:00000000\n" // below the range
                    "\"ResultsSortColumn\"=dword:00000002\n"
                    "\"OptionExact\"=hex:01\n");
        store.close();
        Form = Fx->Start();
        QVERIFY(OptionsCommand()->isChecked());
        back = PanelValues();
        QCOMPARE(back.Blanks, 0);
        QCOMPARE(back.Min, QString());
        QCOMPARE(back.Max, QStringLiteral("6"));
        QCOMPARE(back.Pattern, QString());
        QCOMPARE(back.MaxWords, 3);
        QVERIFY(!back.Exact);
        QCOMPARE(Fx->Ui().Results->horizontalHeader()->sortIndicatorSection(), 0);
        QVERIFY(StoreText().contains(QStringLiteral("\"OptionMinLetters\"=\"4\"")));
        QVERIFY(StoreText().contains(QStringLiteral("\"InstallDir\"")));
    }

    // In every shipped language the options' captions and the table's
    // header show whole, inside the window.
    void shippedCaptionsShowWhole() {
        Fx->RegisterInstallDir(QStringLiteral(VORTELLO_SHIPPED_LANGUAGES));
        Form = Fx->Start();
        OptionsCommand()->trigger();
        QStringList seen;
        for (const int id : {1, 7, 12, 10, 25}) {
            emit Fx->Ui().ViewMenu->aboutToShow();
            for (QAction* entry : Fx->Ui().LanguagesMenu->actions())
                if (entry->data().toInt() == id)
                    entry->trigger();
            QCoreApplication::processEvents();
            for (QWidget* control : Panel()->findChildren<QWidget*>()) {
                QString text;
                if (const auto* label = qobject_cast<QLabel*>(control))
                    text = label->text();
                else if (const auto* box = qobject_cast<QCheckBox*>(control))
                    text = box->text();
                else
                    continue;
                QVERIFY2(!text.isEmpty(), qPrintable(control->objectName()));
                QVERIFY2(control->width() >= control->sizeHint().width() &&
                             Panel()->rect().contains(control->geometry()),
                         qPrintable(QString::number(id) + QLatin1Char(' ') + text));
                seen << text;
            }
            const QHeaderView* header = Fx->Ui().Results->horizontalHeader();
            // The words get most of the width.
            QVERIFY(header->sectionSize(0) > header->sectionSize(1));
            for (int section = 0; section < 2; ++section) {
                const QString caption =
                    Fx->Ui().Model->headerData(section, Qt::Horizontal).toString();
                QVERIFY2(header->sectionSize(section) >=
                             header->fontMetrics().horizontalAdvance(caption) + 8,
                         qPrintable(caption));
            }
            QCOMPARE(Form->width(), 491);
        }
        QVERIFY(seen.contains(QStringLiteral("Jedes Wort nur einmal")));
        QVERIFY(seen.contains(QStringLiteral("Без учёта регистра")));
    }

    // A click on a header sorts by it: Word in the designed order, Letters
    // longest first with ties in the designed order; Save takes that order.
    void headerClickSortsTheTable() {
        StartAlpha();
        OptionsCommand()->trigger();
        const QString dictionary =
            Fx->WriteFile(QStringLiteral("d.txt"), "tin\nsilent\nin\nlens\nlisten\nits\nit\n");
        SearchWithEnter(*Form, dictionary, QStringLiteral("listen"));
        const QStringList byWord{"in", "it", "its", "lens", "listen", "silent", "tin"};
        QCOMPARE(ShownResults(*Form), byWord);
        QHeaderView* header = Fx->Ui().Results->horizontalHeader();
        // The selected word stays selected wherever the order puts it.
        Fx->Ui().Results->setCurrentIndex(Fx->Ui().Results->model()->index(3, 0)); // lens
        header->sectionClicked(1);
        QCOMPARE(Fx->Ui().Results->currentIndex().row(), 2);
        QCOMPARE(Fx->Ui().Results->selectionModel()->selectedRows().value(0).row(), 2);
        const QStringList byLetters{"listen", "silent", "lens", "its", "tin", "in", "it"};
        QCOMPARE(ShownResults(*Form), byLetters);
        QCOMPARE(header->sortIndicatorSection(), 1);
        const QString saved = Fx->Path(QStringLiteral("saved.txt"));
        Seams::Hooks().SaveFileName = [&](const Seams::TFileDialogRequest&) { return saved; };
        TriggerCommand(Form, "Action_SaveList");
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), byLetters.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
        header->sectionClicked(0);
        QCOMPARE(ShownResults(*Form), byWord);
        QCOMPARE(Fx->Ui().Results->currentIndex().row(), 3);
    }

    // Phrases stream in while the search runs, the count line counts them,
    // and Stop ends the search in its next event pump.
    void phrasesStreamAndStop() {
        StartAlpha();
        OptionsCommand()->trigger();
        TPanelValues v;
        v.Phrases = true;
        v.MaxWords = 99;
        SetPanel(v);
        QByteArray words;
        for (char c = 'a'; c <= 'p'; ++c)
            words += QByteArray(1, c) + "\n" + QByteArray(2, c) + "\n";
        const QString dictionary = Fx->WriteFile(QStringLiteral("d.txt"), words);
        int rowsAtStop = -1;
        bool searchingLook = false;
        QTimer::singleShot(0, Form, [&] { // in the search's first event pump
            searchingLook = !Fx->Ui().WordInput->isEnabled();
            rowsAtStop = int(Fx->Ui().Model->Count());
            QTest::keyClick(Form, Qt::Key_Escape);
        });
        SearchWithEnter(*Form, dictionary, QStringLiteral("aabbccddeeffgghhiijjkkllmmnnoopp"));
        QVERIFY(searchingLook);
        QVERIFY(rowsAtStop >= 1);
        // 65,536 phrases in all; the search ended at the phrase it was in.
        const int shown = int(ShownResults(*Form).size());
        QCOMPARE(shown, rowsAtStop);
        QCOMPARE(ShownResults(*Form).constFirst(),
                 QStringLiteral("a a b b c c d d e e f f g g h h i i j j k k l l m m n n o o p p"));
        QCOMPARE(Fx->Ui().NumberWords->text(),
                 QStringLiteral("Alpha Words1 %1 Alpha Words2").arg(shown));
        QCOMPARE(Searching, 0);
        QVERIFY(Fx->Ui().WordInput->isEnabled());
    }

    // Escape ends a phrase search in the events that run while the
    // dictionary is being read (its two phrases never come) and while the
    // search goes a long way without a phrase (every word has two letters,
    // the source 41: there is none to find, but a vast number of tries).
    void escapeEndsAPhraseSearchBetweenPhrases_data() {
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<QString>("word");
        QByteArray filler;
        while (filler.size() < 3 << 20)
            filler += "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\n";
        QTest::newRow("reading the dictionary") << QByteArray("ab\nba\n") + filler << "ab";
        QByteArray pairs;
        for (char x = 'a'; x <= 'h'; ++x)
            for (char y = 'a'; y <= 'h'; ++y)
                pairs += QByteArray(1, x) + QByteArray(1, y) + "\n";
        QTest::newRow("no phrase for long") << pairs << "aaaaaabbbbbcccccdddddeeeeefffffggggghhhhh";
    }

    void escapeEndsAPhraseSearchBetweenPhrases() {
        QFETCH(QByteArray, words);
        QFETCH(QString, word);
        StartAlpha();
        OptionsCommand()->trigger();
        TPanelValues v;
        v.Phrases = true;
        v.MaxWords = 99;
        SetPanel(v);
        const QString dictionary = Fx->WriteFile(QStringLiteral("d.txt"), words);
        bool searchingLook = false;
        QTimer::singleShot(0, Form, [&] { // in the search's first event pump
            searchingLook = Searching == 1 && !Fx->Ui().WordInput->isEnabled();
            QTest::keyClick(Form, Qt::Key_Escape);
        });
        SearchWithEnter(*Form, dictionary, word);
        QVERIFY(searchingLook);
        QVERIFY(ShownResults(*Form).isEmpty());
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Alpha Words1 0 Alpha Words2"));
        QCOMPARE(Searching, 0);
        QVERIFY(Fx->Ui().WordInput->isEnabled());
    }
};

VORTELLO_WINDOW_TEST_MAIN(TestSearchOptions)

#include "SearchOptionsTest.moc"
