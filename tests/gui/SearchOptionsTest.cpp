// The search options of the main window, driven as a user would: shown and
// hidden, every option against vortello-find with the same options on the
// same dictionary, the table and its order, the values kept across a
// restart, phrases that stream in and stop, and game alphabets with their
// scores.

#include "GuiFixture.h"
#include "UnitMain/OptionsErrorText.h"
#include "UnitMain/ResultsModel.h"
#include "UnitMain/SearchOptionsPanel.h"
#include "UnitMain/UnitMain.h"
#include "Unit_Data/Unit_Alphabets.h"
#include "Version.h"
#include "cli/FindArgs.h"
#include "search/SearchWords.h"
#include "support/StoreFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <tuple>

namespace {

// The settings of the options panel for one search.
struct TPanelValues {
    int Blanks = 0;
    QString Min;
    QString Max;
    bool Exact = false;
    bool Unique = false;
    QString Pattern;
    int Letters = 0;  // 0 bytes, 1 characters
    QString Alphabet; // the alphabet chosen instead, by name
    bool IgnoreCase = false;
    bool Phrases = false;
    int MaxWords = 3;
};

QStringList Lines(const QByteArray& bytes) {
    QStringList lines = QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty()) {
        lines.removeLast();
    }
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
        auto* letters = Control<QComboBox>("OptionLetters");
        letters->setCurrentIndex(v.Alphabet.isEmpty() ? v.Letters : letters->findText(v.Alphabet));
        QVERIFY(letters->currentIndex() >= 0);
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
        const auto* letters = Control<QComboBox>("OptionLetters");
        v.Letters = std::min(letters->currentIndex(), 2);
        if (letters->currentIndex() >= 2) {
            v.Alphabet = letters->currentText();
        }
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
        if (!finder.waitForFinished(60000)) {
            qFatal("vortello-find did not end");
        }
        return Lines(finder.readAllStandardOutput());
    }

    QString StoreText() const {
        QFile file(Fx->Path(QStringLiteral("config/Zembrava/VORTELLO.reg")));
        if (!file.open(QIODevice::ReadOnly)) {
            return QString();
        }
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
        QCOMPARE(OptionsCommand()->text(), QStringLiteral("Search &options"));
        QCOMPARE(Fx->Ui().Model->columnCount(), 1);
        QVERIFY(Fx->Ui().Results->horizontalHeader()->isHidden());
        // Options set but hidden count for nothing.
        OptionsCommand()->trigger();
        TPanelValues v;
        v.Blanks = 2;
        v.Min = QStringLiteral("3");
        v.Exact = true;
        v.Unique = true;
        v.Pattern = QStringLiteral("*b");
        v.Letters = 1;
        SetPanel(v);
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
        QCOMPARE(Form->minimumSize(), Form->size());
        QCOMPARE(Form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(Form->windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(Panel()->geometry(), QRect(0, 337, 491, Form->height() - 337));
        QCOMPARE(Fx->Ui().Results->geometry(), results);
        QCOMPARE(Fx->Ui().GS->geometry(), picture);
        // Resized, the list takes the room; the right column keeps to the
        // right edge and the options to the bottom.
        const QSize smallest = Form->size();
        Form->resize(smallest + QSize(100, 200));
        QTRY_COMPARE(Form->size(), smallest + QSize(100, 200));
        QCOMPARE(Fx->Ui().Results->geometry(), results.adjusted(0, 0, 100, 200));
        QCOMPARE(Fx->Ui().GS->geometry(), picture.translated(100, 0));
        QCOMPARE(Fx->Ui().NumberWords->geometry().top(), 312 + 200);
        QCOMPARE(Panel()->geometry(), QRect(0, 337 + 200, 591, smallest.height() - 337));
        Restart();
        QVERIFY(OptionsCommand()->isChecked());
        QCOMPARE(Form->size(), smallest + QSize(100, 200));
        QCOMPARE(Fx->Ui().Results->geometry(), results.adjusted(0, 0, 100, 200));
        Form->resize(smallest);
        QTRY_COMPARE(Form->size(), smallest);
        QCOMPARE(Fx->Ui().Model->columnCount(), 2);
        QVERIFY(!Fx->Ui().Results->horizontalHeader()->isHidden());
        for (QWidget* control :
             Panel()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            QVERIFY2(Panel()->rect().contains(control->geometry()),
                     qPrintable(control->objectName()));
        }
        const int height = Form->height();
        Restart();
        QVERIFY(OptionsCommand()->isChecked());
        QCOMPARE(Form->height(), height);
        OptionsCommand()->trigger();
        QCOMPARE(Form->size(), QSize(491, 337));
        QCOMPARE(Form->minimumSize(), Form->maximumSize());
        QVERIFY(!(Form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(Fx->Ui().Results->geometry(), results);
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
        v.Letters = 1;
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
        if (byLetters) {
            Fx->Ui().Results->horizontalHeader()->sectionClicked(1);
        }
        SearchWithEnter(*Form, dictionary, word);
        const QStringList want = Finder(finder + QStringList{word, dictionary});
        QVERIFY(!want.isEmpty());
        QCOMPARE(ShownResults(*Form), want);
        // Phrases are counted as phrases: a later text, English in a
        // language file without it.
        QCOMPARE(Fx->Ui().NumberWords->text(),
                 (panel.Phrases ? QStringLiteral("There are %1 phrases in list")
                                : QStringLiteral("Alpha Words1 %1 Alpha Words2"))
                     .arg(want.size()));
        QCOMPARE(Fx->Ui().Model->headerData(0, Qt::Horizontal).toString(),
                 panel.Phrases ? QStringLiteral("Phrase") : QStringLiteral("Word"));
        // The letters column counts as the search does: characters, and no
        // spaces between the words of a phrase.
        const QAbstractItemModel* model = Fx->Ui().Results->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QString text = model->index(row, 0).data().toString();
            text.remove(QLatin1Char(' '));
            QCOMPARE(model->index(row, 1).data().toInt(),
                     int(panel.Letters == 1 ? text.size() : text.toUtf8().size()));
        }
    }

    // Enter in the dictionary field or in any field of the options starts
    // the search, as in the word field, and the new list replaces the old.
    void enterInAnyFieldSearches_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("phrases");
        QTest::addColumn<QStringList>("rows");
        const QStringList words{"ab", "b", "ba"};
        QTest::newRow("dictionary") << "EditDicFileName" << false << words;
        QTest::newRow("blanks") << "OptionBlanks" << false << words;
        QTest::newRow("min. letters") << "OptionMinLetters" << false << words;
        QTest::newRow("max. letters") << "OptionMaxLetters" << false << words;
        QTest::newRow("pattern") << "OptionPattern" << false << words;
        QTest::newRow("letters") << "OptionLetters" << false << words;
        QTest::newRow("each word once") << "OptionUnique" << false << words;
        QTest::newRow("words of a phrase") << "OptionMaxWords" << true << QStringList{"ba", "ab"};
    }

    void enterInAnyFieldSearches() {
        QFETCH(QString, field);
        QFETCH(bool, phrases);
        QFETCH(QStringList, rows);
        StartAlpha();
        OptionsCommand()->trigger();
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
        const QString dictionary = Fx->WriteFile(QStringLiteral("d.txt"), "ba\nab\nb\nc\n");
        SearchWithEnter(*Form, dictionary, QStringLiteral("c"));
        QCOMPARE(ShownResults(*Form), QStringList{"c"});
        TPanelValues v;
        v.Phrases = phrases;
        SetPanel(v);
        Fx->Ui().WordInput->setText(QStringLiteral("ab"));
        auto* control = Find<QWidget>(Form, field.toLatin1().constData());
        control->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return control->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(ShownResults(*Form), rows);
        QVERIFY(Fx->Boxes.empty());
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

    // A word search split into shares on worker threads (as a large
    // dictionary is; here the test asks for it) lists what the finder
    // lists, scans every share, and Escape in its first event pump ends it
    // after the first share.
    void splitSearchListsTheFindersRowsAndStops() {
        StartAlpha();
        OptionsCommand()->trigger();
        TPanelValues v;
        v.Blanks = 1;
        SetPanel(v);
        QByteArray words;
        for (int i = 0; i < 5000; ++i) {
            words += "listen\nsilent\nzebra\nlens\nglisten\n";
        }
        const QString dictionary = Fx->WriteFile(QStringLiteral("d.txt"), words);
        TSearchSplit split;
        split.Workers = 2;
        split.ShareBytes = 4096;
        Form->SetSearchSplit(split);
        const auto shares = std::uint64_t((words.size() + 4095) / 4096);
        SearchWithEnter(*Form, dictionary, QStringLiteral("listen"));
        QCOMPARE(Form->LastSearchShares(), shares);
        const QStringList all = Finder({"--sort", "--blanks", "1", "listen", dictionary});
        QCOMPARE(all.size(), 20000);
        QCOMPARE(ShownResults(*Form), all);

        QTimer::singleShot(0, Form, [&] { QTest::keyClick(Form, Qt::Key_Escape); });
        SearchWithEnter(*Form, dictionary, QStringLiteral("listen"));
        QCOMPARE(Form->LastSearchShares(), std::uint64_t(1));
        const int rows = int(ShownResults(*Form).size());
        QVERIFY(rows > 0 && rows < all.size());
        QVERIFY(!Form->Searching());
        QVERIFY(Fx->Ui().WordInput->isEnabled());
    }

    // A malformed pattern shows the error in a box, in the window's words
    // (English where the language has none), and searches nothing; the list
    // stays as it was.
    void malformedPatternShowsTheError() {
        StartAlpha();
        OptionsCommand()->trigger();
        const QString dictionary = Fx->WriteFile(QStringLiteral("d.txt"), "ba\nab\n");
        SearchWithEnter(*Form, dictionary, QStringLiteral("ab"));
        TPanelValues v;
        v.Pattern = QStringLiteral("[ab");
        SetPanel(v);
        SearchWithEnter(*Form, dictionary, QStringLiteral("a"));
        QCOMPARE(Fx->Boxes.size(), std::size_t(1));
        QCOMPARE(Fx->Boxes[0].Text, QStringLiteral("The pattern has a [ without its ]."));
        QCOMPARE(Fx->Boxes[0].Caption, QStringLiteral("VORTELLO v" VORTELLO_VERSION));
        QCOMPARE(ShownResults(*Form), (QStringList{"ab", "ba"}));
        QVERIFY(!Form->Searching());
        QVERIFY(Fx->Ui().WordInput->isEnabled());
    }

    // Every error of the search options, as vortello-find words it (naming
    // its flags) and as the window does in each shipped language: its own
    // texts, naming what the error concerns, and never a flag. In German,
    // Min. 9 and Max. 3 give the German text in the box.
    void optionErrorsInEveryLanguage() {
        StartShipped();
        const auto english =
            std::make_shared<TAlphabet>(FindAlphabet(VORTELLO_SHIPPED_LANGUAGES "/", "English"));
        const struct {
            TSearchOptionsErrorKind Kind;
            std::function<void(TSearchOptions&, TFindOutput&)> Set;
            std::string Finder;
            // What the window's text holds besides the captions.
            std::vector<std::string> Holds;
            std::vector<TAddedMessage> Captions;
        } cases[] = {
            {TSearchOptionsErrorKind::OutOfRange,
             [](TSearchOptions& o, TFindOutput&) { o.Blanks = 256; },
             "--blanks takes a number from 0 to 255, not '256'",
             {"255", "256"},
             {amsgBlanksCaption}},
            {TSearchOptionsErrorKind::OutOfRange,
             [](TSearchOptions& o, TFindOutput&) {
                 o.Phrases = true;
                 o.MaxWords = 0;
             },
             "--max-words needs a number from 1 on: 0",
             {"1", "100000000", "0"},
             {amsgPhraseWordsCaption}},
            {TSearchOptionsErrorKind::MinAboveMax,
             [](TSearchOptions& o, TFindOutput&) {
                 o.MinLetters = 9;
                 o.MaxLetters = 3;
             },
             "--min is more than --max",
             {},
             {amsgMinLettersCaption, amsgMaxLettersCaption}},
            {TSearchOptionsErrorKind::NeedsAlphabet,
             [](TSearchOptions&, TFindOutput& out) { out.Score = true; },
             "--score needs --alphabet",
             {},
             {amsgScoreColumn}},
            {TSearchOptionsErrorKind::NeedsAlphabet,
             [](TSearchOptions&, TFindOutput& out) { out.Sort = TSortOrder::Score; },
             "--sort=score needs --alphabet",
             {},
             {amsgScoreColumn}},
            {TSearchOptionsErrorKind::NeedsPhrases,
             [](TSearchOptions& o, TFindOutput&) { o.MaxWords = 2; },
             "--max-words needs --phrases",
             {},
             {amsgPhraseWordsCaption, amsgPhrasesCaption}},
            {TSearchOptionsErrorKind::NotWithPhrases,
             [](TSearchOptions& o, TFindOutput&) {
                 o.Phrases = true;
                 o.Blanks = 1;
             },
             "--blanks cannot be used with --phrases",
             {},
             {amsgBlanksCaption, amsgPhrasesCaption}},
            {TSearchOptionsErrorKind::NotWithPhrases,
             [](TSearchOptions& o, TFindOutput& out) {
                 o.Phrases = true;
                 out.Sort = TSortOrder::Words;
             },
             "--sort cannot be used with --phrases",
             {},
             {amsgSortOption, amsgPhrasesCaption}},
            {TSearchOptionsErrorKind::WordNotInAlphabet,
             [&](TSearchOptions& o, TFindOutput&) {
                 o.Word = "k1";
                 o.Alphabet = english;
             },
             "the word has letters that are no tiles of English",
             {"English"},
             {}},
            {TSearchOptionsErrorKind::WordNotInAlphabet,
             [&](TSearchOptions& o, TFindOutput&) {
                 o.Word = "k1 a";
                 o.Phrases = true;
                 o.Alphabet = english;
             },
             "the word has letters that are no tiles of English",
             {"English"},
             {}},
            {TSearchOptionsErrorKind::PatternNotInAlphabet,
             [&](TSearchOptions& o, TFindOutput&) {
                 o.Pattern = "a1";
                 o.Alphabet = english;
             },
             "pattern letters a1 are no tiles of English",
             {"a1", "English"},
             {}},
            {TSearchOptionsErrorKind::PatternRangeNotInAlphabet,
             [&](TSearchOptions& o, TFindOutput&) {
                 o.Pattern = "[1-z]";
                 o.Alphabet = english;
             },
             "pattern letter 1 is no tile of English",
             {"1", "English"},
             {}},
            {TSearchOptionsErrorKind::PatternBackslashAtEnd,
             [](TSearchOptions& o, TFindOutput&) { o.Pattern = "ab\\"; },
             "pattern ends in a backslash",
             {},
             {}},
            {TSearchOptionsErrorKind::PatternUnclosedSet,
             [](TSearchOptions& o, TFindOutput&) { o.Pattern = "a[b"; },
             "pattern has a [ without its ]",
             {},
             {}},
        };
        std::vector<std::string> englishTexts;
        for (const int id : {1, 7, 12, 10, 25}) {
            SwitchLanguage(id);
            for (std::size_t i = 0; i < std::size(cases); ++i) {
                const auto& c = cases[i];
                TFindArgs args;
                args.Search.Word = "ab";
                c.Set(args.Search, args.Output);
                const TSearchOptionsError error = FindOptionsError(args);
                const QByteArray what =
                    QByteArray::fromStdString(c.Finder) + " in " + QByteArray::number(id);
                QVERIFY2(error.Kind == c.Kind, what.constData());
                QCOMPARE(FindErrorText(error), c.Finder);
                const std::string text = WindowOptionsErrorText(error);
                QVERIFY2(!text.empty(), what.constData());
                QVERIFY2(text.find("--") == std::string::npos, what.constData());
                QVERIFY2(text.find('%') == std::string::npos, what.constData());
                for (const std::string& held : c.Holds) {
                    QVERIFY2(text.find(held) != std::string::npos, what.constData());
                }
                for (const TAddedMessage caption : c.Captions) {
                    std::string name = Msg(caption);
                    name.erase(std::remove(name.begin(), name.end(), '&'), name.end());
                    name = name.substr(0, name.find_last_not_of(": ") + 1);
                    QVERIFY2(text.find(name) != std::string::npos, what.constData());
                }
                // Each language has its own texts, not English's.
                if (id == 1) {
                    englishTexts.push_back(text);
                } else {
                    QVERIFY2(text != englishTexts[i], what.constData());
                }
            }
        }
        // The window's box, in German.
        SwitchLanguage(7);
        TPanelValues v;
        v.Min = QStringLiteral("9");
        v.Max = QStringLiteral("3");
        SetPanel(v);
        const QString dictionary = Fx->WriteFile(QStringLiteral("d.txt"), "ab\n");
        Search(dictionary, QStringLiteral("ab"));
        QCOMPARE(Fx->Boxes.size(), std::size_t(1));
        QCOMPARE(Fx->Boxes[0].Text,
                 QString::fromStdString(WindowOptionsErrorText(SearchOptionsError([] {
                     TSearchOptions o;
                     o.MinLetters = 9;
                     o.MaxLetters = 3;
                     return o;
                 }()))));
        QVERIFY(Fx->Boxes[0].Text.startsWith(QStringLiteral("\u201EMin.")));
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
        v.Letters = 1;
        v.IgnoreCase = true;
        v.MaxWords = 5;
        SetPanel(v);
        Fx->Ui().Results->horizontalHeader()->sectionClicked(1);
        Restart();
        TPanelValues back = PanelValues();
        QCOMPARE(back.Blanks, 7);
        QCOMPARE(back.Min, v.Min);
        QCOMPARE(back.Max, v.Max);
        QVERIFY(back.Exact && back.Unique && back.Letters == 1 && back.IgnoreCase && !back.Phrases);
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

    // Typing in the length and pattern fields rewrites the store at most
    // once a second, not once a key; what was typed is stored by then, at
    // once when a search starts, and when the options are hidden.
    void typingStoresRarely() {
        StartAlpha();
        OptionsCommand()->trigger();
        const QString path = Fx->Path(QStringLiteral("config/Zembrava/VORTELLO.reg"));
        // Every write replaces the file: a new file, or at least a new time.
        auto version = [&path] {
            struct stat st {};
            ::stat(QFile::encodeName(path).constData(), &st);
            return std::make_tuple(st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        };
        const std::pair<const char*, QString> typed[] = {
            {"OptionPattern", QStringLiteral("ab*cd?efgh")}, // 10 keys
            {"OptionMinLetters", QStringLiteral("12345")},
            {"OptionMaxLetters", QStringLiteral("67890")},
        };
        int writes = 0;
        auto last = version();
        for (const auto& [name, text] : typed) {
            auto* field = Control<QLineEdit>(name);
            for (const QChar key : text) {
                QTest::keyClick(field, key.toLatin1());
                if (version() != last) {
                    ++writes;
                    last = version();
                }
            }
        }
        QVERIFY2(writes <= 1, qPrintable(QString::number(writes)));
        QTRY_VERIFY(StoreText().contains(QStringLiteral("\"OptionPattern\"=\"ab*cd?efgh\"")));
        QVERIFY(StoreText().contains(
            QStringLiteral("\"OptionMinLetters\"=dword:%1").arg(12345, 8, 16, QLatin1Char('0'))));
        QVERIFY(StoreText().contains(
            QStringLiteral("\"OptionMaxLetters\"=dword:%1").arg(67890, 8, 16, QLatin1Char('0'))));

        auto* pattern = Control<QLineEdit>("OptionPattern");
        QTest::keyClick(pattern, Qt::Key_Backspace);
        SearchWithEnter(*Form, Fx->WriteFile(QStringLiteral("d.txt"), "ab\n"),
                        QStringLiteral("ab"));
        QVERIFY(StoreText().contains(QStringLiteral("\"OptionPattern\"=\"ab*cd?efg\"")));
        QTest::keyClick(pattern, Qt::Key_Backspace);
        OptionsCommand()->trigger();
        QVERIFY(StoreText().contains(QStringLiteral("\"OptionPattern\"=\"ab*cd?ef\"")));
    }

    // In every shipped language the options' captions and the table's
    // header show whole, inside the window.
    void shippedCaptionsShowWhole() {
        Fx->RegisterInstallDir(QStringLiteral(VORTELLO_SHIPPED_LANGUAGES));
        Form = Fx->Start();
        OptionsCommand()->trigger();
        // With an alphabet the table has a Score column; the longest name
        // of the choice is offered.
        auto* letters = Control<QComboBox>("OptionLetters");
        letters->setCurrentIndex(letters->findText(QStringLiteral("Français")));
        QCOMPARE(Fx->Ui().Model->columnCount(), 3);
        OptionsPanel()->ShowNotUtf8Hint(true); // the line about a dictionary not in UTF-8
        QStringList seen;
        for (const int id : {1, 7, 12, 10, 25}) {
            emit Fx->Ui().ViewMenu->aboutToShow();
            for (QAction* entry : Fx->Ui().LanguagesMenu->actions()) {
                if (entry->data().toInt() == id) {
                    entry->trigger();
                }
            }
            QCoreApplication::processEvents();
            for (QWidget* control :
                 Panel()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                QString text;
                if (const auto* label = qobject_cast<QLabel*>(control)) {
                    text = label->text();
                } else if (const auto* box = qobject_cast<QCheckBox*>(control)) {
                    text = box->text();
                } else if (const auto* choice = qobject_cast<QComboBox*>(control)) {
                    for (int item = 0; item < choice->count(); ++item) {
                        text += choice->itemText(item) + QLatin1Char('|');
                    }
                } else {
                    continue;
                }
                QVERIFY2(!text.isEmpty(), qPrintable(control->objectName()));
                QVERIFY2(control->width() >= control->sizeHint().width() &&
                             Panel()->rect().contains(control->geometry()),
                         qPrintable(QString::number(id) + QLatin1Char(' ') + text));
                seen << text;
            }
            const QHeaderView* header = Fx->Ui().Results->horizontalHeader();
            // Every column shows, and the words are left room at least as
            // wide as the numbers' columns' (German's Buchstaben takes a
            // little more).
            QVERIFY2(header->sectionSize(0) >= 80 &&
                         header->sectionSize(0) > header->sectionSize(2) &&
                         header->length() <= header->viewport()->width(),
                     qPrintable(QStringLiteral("%1: %2 %3 %4 of %5")
                                    .arg(id)
                                    .arg(header->sectionSize(0))
                                    .arg(header->sectionSize(1))
                                    .arg(header->sectionSize(2))
                                    .arg(header->viewport()->width())));
            for (int section = 0; section < 3; ++section) {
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
        QVERIFY(seen.contains(QStringLiteral("Буквы:")));
        QVERIFY(seen.contains(
            QStringLiteral("Байты|Символы (UTF-8)|English|Deutsch|Français|Español|Русский|")));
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

        // A second click on the sorted column reverses its order and its
        // arrow; every column's own order shows the same arrow.
        const auto reversed = [](QStringList rows) {
            std::reverse(rows.begin(), rows.end());
            return rows;
        };
        const struct {
            int Column;
            QStringList Rows;
            Qt::SortOrder Arrow;
        } clicks[] = {
            {0, reversed(byWord), Qt::DescendingOrder},
            {0, byWord, Qt::AscendingOrder},
            {1, byLetters, Qt::AscendingOrder},
            {1, reversed(byLetters), Qt::DescendingOrder},
            {0, byWord, Qt::AscendingOrder},
        };
        for (const auto& click : clicks) {
            header->sectionClicked(click.Column);
            QCOMPARE(ShownResults(*Form), click.Rows);
            QCOMPARE(header->sortIndicatorSection(), click.Column);
            QCOMPARE(header->sortIndicatorOrder(), click.Arrow);
            QCOMPARE(Fx->Ui().Model->data(Fx->Ui().Results->currentIndex()).toString(),
                     QStringLiteral("lens"));
        }
        header->sectionClicked(1);
        header->sectionClicked(1);
        TriggerCommand(Form, "Action_SaveList");
        QFile again(saved);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(),
                 reversed(byLetters).join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
        // A new search keeps the reversed order.
        SearchWithEnter(*Form, dictionary, QStringLiteral("listen"));
        QCOMPARE(ShownResults(*Form), reversed(byLetters));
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
        for (char c = 'a'; c <= 'p'; ++c) {
            words += QByteArray(1, c) + "\n" + QByteArray(2, c) + "\n";
        }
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
                 QStringLiteral("There are %1 phrases in list").arg(shown));
        QVERIFY(!Form->Searching());
        QVERIFY(Fx->Ui().WordInput->isEnabled());
    }

    // The window with the shipped languages and alphabets, its options
    // shown: English, and every alphabet in the choice of letters.
    void StartShipped() {
        Fx->RegisterInstallDir(QStringLiteral(VORTELLO_SHIPPED_LANGUAGES));
        Form = Fx->Start();
        if (!OptionsCommand()->isChecked()) {
            OptionsCommand()->trigger();
        }
    }
    // A search for a word that keys cannot type (QTest types ASCII and
    // some Latin-1 only): the field is filled, then Enter pressed.
    void Search(const QString& dictionary, const QString& word) const {
        Fx->Ui().EditDicFileName->setText(dictionary);
        Fx->Ui().WordInput->setText(word);
        QTest::keyClick(Fx->Ui().WordInput, Qt::Key_Return);
    }
    void SwitchLanguage(int id) const {
        emit Fx->Ui().ViewMenu->aboutToShow();
        for (QAction* entry : Fx->Ui().LanguagesMenu->actions()) {
            if (entry->data().toInt() == id) {
                entry->trigger();
            }
        }
        QCoreApplication::processEvents();
    }
    TSearchOptionsPanel* OptionsPanel() const {
        return Control<TSearchOptionsPanel>("SearchOptionsPanel");
    }
    // The table as vortello-find --score prints it: each word, a tab and its
    // score.
    QStringList ShownWithScores() const {
        const QAbstractItemModel* model = Fx->Ui().Results->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            rows << model->index(row, 0).data().toString() + QLatin1Char('\t') +
                        model->index(row, 2).data().toString();
        }
        return rows;
    }

    // A search in an alphabet's tiles lists the rows and scores that
    // vortello-find --alphabet lists on the same dictionary, in the word
    // order and highest score first; letters count tiles. Phrases work in
    // tiles too.
    void alphabetsGiveTheFindersRowsAndScores_data() {
        QTest::addColumn<QString>("alphabet");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<bool>("phrases");
        QTest::addColumn<QByteArray>("dictionary");
        QTest::addColumn<QStringList>("tiles"); // word=letters, a few rows
        QTest::newRow("French accents fold")
            << "Français"
            << "etres" << 0 << false
            << QByteArray("être\ntête\nÊTRES\nreste\nrêvé\nset\nest-ce\nétés\n")
            << QStringList{"être=4", "ÊTRES=5"};
        QTest::newRow("French, a blank")
            << "Français"
            << "etre" << 1 << false
            << QByteArray("être\ntête\nÊTRES\nreste\nrêvé\nset\nétés\nzèbre\n")
            << QStringList{"rêvé=4"};
        QTest::newRow("German ß is SS, Ä a tile")
            << "Deutsch"
            << "strasse" << 0 << false
            << QByteArray("Straße\nSTRASSE\nrast\nÄste\nsatt\nRasse\nStrauß\n")
            << QStringList{"Straße=7", "rast=4"};
        QTest::newRow("German Ä") << "Deutsch"
                                  << "ärgste" << 1 << false
                                  << QByteArray("Ärger\närgste\nArgs\nrast\nÖl\nSäge\n")
                                  << QStringList{"Ärger=5"};
        QTest::newRow("Spanish RR and Ñ")
            << "Español"
            << "perroñ" << 1 << false
            << QByteArray("perro\npero\nniño\nñoño\nropa\nkilo\nperra\nñu\n")
            << QStringList{"perro=4", "perra=4"};
        QTest::newRow("Spanish CH, LL")
            << "Español"
            << "chillo" << 0 << false << QByteArray("chillo\nhilo\nlocha\nllo\nchico\nolla\n")
            << QStringList{"chillo=4"};
        QTest::newRow("Russian Ё")
            << "Русский"
            << "ёлка" << 1 << false << QByteArray("Ёлка\nелка\nскала\nлак\nёж\nклад\n")
            << QStringList{"Ёлка=4", "ёж=2"};
        QTest::newRow("Spanish phrases")
            << "Español"
            << "per ro" << 0 << true << QByteArray("perro\nper\nro\nRO\nrope\n")
            << QStringList{"per ro=5"};
    }

    void alphabetsGiveTheFindersRowsAndScores() {
        QFETCH(QString, alphabet);
        QFETCH(QString, word);
        QFETCH(int, blanks);
        QFETCH(bool, phrases);
        QFETCH(QByteArray, dictionary);
        QFETCH(QStringList, tiles);
        StartShipped();
        TPanelValues v;
        v.Alphabet = alphabet;
        v.Blanks = blanks;
        v.Phrases = phrases;
        v.MaxWords = 99;
        SetPanel(v);
        const QString file = Fx->WriteFile(QStringLiteral("d.txt"), dictionary);
        Search(file, word);
        QCOMPARE(Fx->Boxes.size(), std::size_t(0));
        const QStringList common{"--alphabet", alphabet};
        const QStringList each{word, file};
        const QAbstractItemModel* model = Fx->Ui().Results->model();
        QMap<QString, int> letters;
        for (int row = 0; row < model->rowCount(); ++row) {
            letters[model->index(row, 0).data().toString()] = model->index(row, 1).data().toInt();
        }
        for (const QString& expected : tiles) {
            const QStringList parts = expected.split(QLatin1Char('='));
            QCOMPARE(letters.value(parts[0], -1), parts[1].toInt());
        }
        if (phrases) {
            QCOMPARE(model->columnCount(), 2);
            const QStringList want = Finder(common + QStringList{"--phrases"} + each);
            QVERIFY(!want.isEmpty());
            QCOMPARE(ShownResults(*Form), want);
            return;
        }
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(Fx->Ui().Model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Score"));
        const QStringList blankArgs{"--blanks", QString::number(blanks)};
        const QStringList byWord =
            Finder(common + blankArgs + QStringList{"--sort", "--score"} + each);
        QVERIFY(byWord.size() >= 2);
        QCOMPARE(ShownWithScores(), byWord);
        Fx->Ui().Results->horizontalHeader()->sectionClicked(2);
        QCOMPARE(ShownWithScores(),
                 Finder(common + blankArgs + QStringList{"--sort=score", "--score"} + each));
    }

    // A dictionary that is not UTF-8, searched with letters as characters or
    // tiles, gets a line under the count once; bytes need no such line.
    void notUtf8DictionaryGetsAHintOnce_data() {
        QTest::addColumn<int>("letters"); // 0 bytes, 1 characters, 2 an alphabet
        QTest::addColumn<QByteArray>("dictionary");
        QTest::addColumn<bool>("hint");
        const QByteArray latin1("caf\xe9\nface\n");
        QTest::newRow("characters, Latin-1") << 1 << latin1 << true;
        QTest::newRow("an alphabet, Latin-1") << 2 << latin1 << true;
        QTest::newRow("bytes, Latin-1") << 0 << latin1 << false;
        QTest::newRow("characters, UTF-8") << 1 << QByteArray("caf\xc3\xa9\nface\n") << false;
    }

    void notUtf8DictionaryGetsAHintOnce() {
        QFETCH(int, letters);
        QFETCH(QByteArray, dictionary);
        QFETCH(bool, hint);
        StartShipped();
        TPanelValues v;
        v.Letters = letters;
        if (letters == 2) {
            v.Alphabet = QStringLiteral("English");
        }
        SetPanel(v);
        const QString file = Fx->WriteFile(QStringLiteral("d.txt"), dictionary);
        auto* line = Control<QLabel>("DictionaryHint");
        const int smallest = Form->minimumHeight();
        Search(file, QStringLiteral("face"));
        QVERIFY(!ShownResults(*Form).isEmpty());
        QCOMPARE(line->isVisible(), hint);
        if (hint) {
            QCOMPARE(line->text(),
                     QStringLiteral(
                         "This dictionary is not UTF-8: words in other encodings may be missed."));
            // It sits under the count, the options below it all in the window.
            QVERIFY(line->mapTo(Form, QPoint(0, 0)).y() >
                    Fx->Ui().NumberWords->geometry().bottom());
            QVERIFY(Form->minimumHeight() > smallest);
            QVERIFY(Form->rect().contains(Panel()->geometry()));
        }
        Search(file, QStringLiteral("face"));
        QVERIFY(!line->isVisible());
        QCOMPARE(Form->minimumHeight(), smallest);
        QVERIFY(Fx->Boxes.empty());
    }

    // A choice of letters the user made stays through changes of language
    // and restarts; an untouched one follows the language's alphabet.
    void lettersChoiceStays_data() {
        QTest::addColumn<int>("moves"); // Down presses from the first entry; -1: untouched
        QTest::newRow("untouched") << -1;
        QTest::newRow("bytes") << 0;
        QTest::newRow("characters") << 1;
        QTest::newRow("an alphabet") << 3;
    }

    void lettersChoiceStays() {
        QFETCH(int, moves);
        StartShipped();
        Restart(); // the options shown from the start, with the language's alphabet
        auto* letters = Control<QComboBox>("OptionLetters");
        QCOMPARE(letters->currentText(), QStringLiteral("English"));
        int kept = -1;
        if (moves >= 0) {
            letters->setFocus();
            QTest::keyClick(letters, Qt::Key_Home);
            for (int i = 0; i < moves; ++i) {
                QTest::keyClick(letters, Qt::Key_Down);
            }
            kept = letters->currentIndex();
        }
        for (const int id : {7, 25}) {
            SwitchLanguage(id);
            auto* now = Control<QComboBox>("OptionLetters");
            const int proposed =
                now->findText(id == 7 ? QStringLiteral("Deutsch") : QStringLiteral("Русский"));
            QCOMPARE(now->currentIndex(), kept < 0 ? proposed : kept);
            Restart();
            now = Control<QComboBox>("OptionLetters");
            QCOMPARE(now->currentIndex(), kept < 0 ? proposed : kept);
        }
    }

    // A change of language that proposes another dictionary keeps the list
    // with all its columns, the scores of its search included.
    void listKeepsItsColumnsThroughASwitch() {
        StartShipped();
        TPanelValues v;
        v.Alphabet = QStringLiteral("English");
        SetPanel(v);
        const QString dictionary = Fx->WriteFile(QStringLiteral("d.txt"), "listen\nsilent\nis\n");
        Search(dictionary, QStringLiteral("listen"));
        const QStringList before = ShownWithScores();
        QCOMPARE(Fx->Ui().Model->columnCount(), 3);
        QCOMPARE(before.size(), 3);
        SwitchLanguage(7);
        const int rows = Fx->Ui().Model->rowCount();
        QVERIFY(rows == 0 || rows == before.size());
        if (rows > 0) {
            QCOMPARE(Fx->Ui().Model->columnCount(), 3);
            QCOMPARE(ShownWithScores(), before);
        }
    }

    // A click on Score sorts highest first, ties in the word order; the
    // choice of letters and the order come back after a restart; Save takes
    // the words as listed, without their scores. Letters as written drop the
    // Score column and sort by word until an alphabet is chosen again.
    void scoreColumnSortsAndIsRemembered() {
        StartShipped();
        TPanelValues v;
        v.Alphabet = QStringLiteral("English");
        v.Blanks = 1;
        SetPanel(v);
        const QString dictionary = Fx->WriteFile(
            QStringLiteral("d.txt"), "stainer\nstrange\nRetinas\nzest\nnastier\nit's\nanisé\n");
        QHeaderView* header = Fx->Ui().Results->horizontalHeader();
        header->sectionClicked(2);
        Search(dictionary, QStringLiteral("aeinrst"));
        const QStringList byScore{"Retinas\t7", "nastier\t7", "stainer\t7",
                                  "strange\t6", "anisé\t5",   "zest\t3"};
        QCOMPARE(ShownWithScores(), byScore);
        QCOMPARE(header->sortIndicatorSection(), 2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder); // the column's own order
        const QString saved = Fx->Path(QStringLiteral("saved.txt"));
        Seams::Hooks().SaveFileName = [&](const Seams::TFileDialogRequest&) { return saved; };
        TriggerCommand(Form, "Action_SaveList");
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 QByteArray("Retinas\r\nnastier\r\nstainer\r\nstrange\r\nanis\xc3\xa9"
                            "\r\nzest\r\n"));
        file.close();

        Restart();
        QCOMPARE(PanelValues().Alphabet, QStringLiteral("English"));
        QCOMPARE(OptionsPanel()->AlphabetName(), QStringLiteral("English"));
        header = Fx->Ui().Results->horizontalHeader();
        QCOMPARE(header->sortIndicatorSection(), 2);
        Search(dictionary, QStringLiteral("aeinrst"));
        QCOMPARE(ShownWithScores(), byScore);

        // Bytes: no scores, by word; the next search with an alphabet sorts
        // by score again.
        v.Alphabet.clear();
        v.Letters = 0;
        SetPanel(v);
        Search(dictionary, QStringLiteral("aeinrst"));
        QCOMPARE(Fx->Ui().Model->columnCount(), 2);
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(ShownResults(*Form), Finder({"--sort", "--blanks", "1", "aeinrst", dictionary}));
        QVERIFY(StoreText().contains(QStringLiteral("\"OptionChars\"=dword:00000000")));
        QVERIFY(OptionsPanel()->SelectAlphabet(QStringLiteral("ENGLISH")));
        QVERIFY(!OptionsPanel()->SelectAlphabet(QStringLiteral("Klingon")));
        QCOMPARE(OptionsPanel()->AlphabetName(), QStringLiteral("English"));
        Search(dictionary, QStringLiteral("aeinrst"));
        QCOMPARE(ShownWithScores(), byScore);
        QVERIFY(StoreText().contains(QStringLiteral("\"OptionAlphabet\"=\"English\"")));
    }

    // Letters as written default to the locale's: characters in a UTF-8
    // locale, bytes in the C locale. Whatever is chosen, hidden options give
    // the designed search, in bytes: there скала lists Ёлка, whose bytes
    // с and к supply; in characters or in the Russian alphabet it does not.
    void lettersFollowTheLocaleAndHiddenOptionsSearchBytes() {
        const QByteArray saved = qgetenv("LC_ALL");
        const auto restore = qScopeGuard([&] {
            if (saved.isNull()) {
                qunsetenv("LC_ALL");
            } else {
                qputenv("LC_ALL", saved);
            }
        });
        qputenv("LC_ALL", "C.UTF-8");
        StartShipped();
        QCOMPARE(PanelValues().Letters, 1);
        QCOMPARE(OptionsPanel()->AlphabetName(), QString());
        const QString dictionary = Fx->WriteFile(QStringLiteral("ru.txt"), "скала\nЁлка\nлак\n");
        Search(dictionary, QStringLiteral("скала"));
        QCOMPARE(ShownResults(*Form), (QStringList{"лак", "скала"}));
        TPanelValues v;
        v.Alphabet = QStringLiteral("Русский");
        SetPanel(v);
        Search(dictionary, QStringLiteral("скала"));
        QCOMPARE(ShownResults(*Form), (QStringList{"лак", "скала"}));
        OptionsCommand()->trigger(); // hidden
        Search(dictionary, QStringLiteral("скала"));
        QCOMPARE(Fx->Ui().Model->columnCount(), 1);
        QCOMPARE(ShownResults(*Form), (QStringList{"Ёлка", "лак", "скала"}));
        Fx->Stop();

        // A fresh store in the C locale: bytes.
        QFile::remove(Fx->Path(QStringLiteral("config/Zembrava/VORTELLO.reg")));
        qputenv("LC_ALL", "C");
        StartShipped();
        QCOMPARE(PanelValues().Letters, 0);
        QCOMPARE(OptionsPanel()->AlphabetName(), QString());
    }

    // A malformed alphabet file is left out of the choice, and the user is
    // told once which file and why, however often it is listed; the others
    // are offered.
    void malformedAlphabetIsLeftOutWithAMessageOnce() {
        Fx->InstallLanguages({FullTestLanguage(1, "Alpha")});
        Fx->RegisterInstallDir(Fx->InstallDir());
        QFile list(Fx->Path(QStringLiteral("install/LangSettings.ini")));
        QVERIFY(list.open(QIODevice::Append));
        list.write("[Alphabets]\n1=Bad.ini\n2=Good.ini\n3=./Bad.ini\n4=Good.ini\n");
        list.close();
        Fx->WriteFile(QStringLiteral("install/Bad.ini"), "[Alphabet]\nName=Bad\n[Tiles]\nA=x\n");
        Fx->WriteFile(QStringLiteral("install/Good.ini"),
                      "[Alphabet]\nName=Good\n[Tiles]\nA=1\nB=3\n");
        Form = Fx->Start();
        QCOMPARE(Fx->Boxes.size(), std::size_t(0));
        OptionsCommand()->trigger();
        QTRY_COMPARE(Fx->Boxes.size(), std::size_t(1));
        const QString text = Fx->Boxes[0].Text;
        QVERIFY2(text.startsWith(QStringLiteral("Alphabet files left out:\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Bad.ini, line 4: tile A has no value")),
                 qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("Bad.ini")), 1);
        auto* letters = Control<QComboBox>("OptionLetters");
        QCOMPARE(letters->count(), 3);
        QCOMPARE(letters->itemText(0), QStringLiteral("Bytes"));
        QCOMPARE(letters->itemText(1), QStringLiteral("Characters (UTF-8)"));
        QCOMPARE(letters->itemText(2), QStringLiteral("Good"));
        OptionsCommand()->trigger();
        OptionsCommand()->trigger();
        QTest::qWait(20);
        QCOMPARE(Fx->Boxes.size(), std::size_t(1));
        // The alphabet left works: aab scores 1 + 1 + 3.
        letters->setCurrentIndex(2);
        Search(Fx->WriteFile(QStringLiteral("d.txt"), "aab\nabb\nBaa\n"), QStringLiteral("aba"));
        QCOMPARE(ShownWithScores(), (QStringList{"Baa\t5", "aab\t5"}));
    }

    // Escape ends a phrase search in the events that run while the
    // dictionary is being read (its two phrases never come) and while the
    // search goes a long way without a phrase (every word has two letters,
    // the source 41: there is none to find, but a vast number of tries).
    void escapeEndsAPhraseSearchBetweenPhrases_data() {
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<QString>("word");
        QByteArray filler;
        while (filler.size() < 3 << 20) {
            filler += "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\n";
        }
        QTest::newRow("reading the dictionary") << QByteArray("ab\nba\n") + filler << "ab";
        QByteArray pairs;
        for (char x = 'a'; x <= 'h'; ++x) {
            for (char y = 'a'; y <= 'h'; ++y) {
                pairs += QByteArray(1, x) + QByteArray(1, y) + "\n";
            }
        }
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
            searchingLook = Form->Searching() && !Fx->Ui().WordInput->isEnabled();
            QTest::keyClick(Form, Qt::Key_Escape);
        });
        SearchWithEnter(*Form, dictionary, word);
        QVERIFY(searchingLook);
        QVERIFY(ShownResults(*Form).isEmpty());
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("There are 0 phrases in list"));
        QVERIFY(!Form->Searching());
        QVERIFY(Fx->Ui().WordInput->isEnabled());
    }
};

VORTELLO_WINDOW_TEST_MAIN(TestSearchOptions)

#include "SearchOptionsTest.moc"
