// The main window driven as a user would: keys, clicks, menus and the boxes it
// shows, answered through the seams.

#include "GuiFixture.h"
#include "UnitMain/PathEdit.h"
#include "UnitMain/ResultsModel.h"
#include "UnitMain/UnitMain.h"
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"
#include "Version.h"
#include "platform/Application.h"
#include "search/SearchWords.h"

#include <QAccessible>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/fsuid.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

// Drives the main window through its layout, captions, searches, stops, error boxes and file
// chooser, and compares what it shows with exact expected values. init() makes a fresh fixture,
// the test starts the window with the languages it needs, and the search helper returns when the
// scan is over. To act during a scan, a test arms a timer beforehand: the scan pumps events, the
// timer fires in there, and its lambda records or clicks. Message boxes are collected in the
// fixture and file dialogs are answered by a hook, so neither waits for a person.
const QString Title = QStringLiteral("VORTELLO v" VORTELLO_VERSION);

// Three-letter words of a..j, all different letters, in a fixed shuffled
// order: every one passes for the source word "abcdefghij".
QByteArrayList ThreeLetterWords(int count) {
    QByteArrayList all;
    for (char a = 'a'; a <= 'j'; ++a) {
        for (char b = 'a'; b <= 'j'; ++b) {
            for (char c = 'a'; c <= 'j'; ++c) {
                if (a != b && b != c && a != c) {
                    // Ten letters taken three at a time without repeats give 10 * 9 * 8 = 720
                    // words, from abc to jih in alphabetical order.
                    all << QByteArray(1, a) + b + c;
                }
            }
        }
    }
    QByteArrayList words;
    for (int i = 0; i < count; ++i) {
        // The count may exceed 720; the words then repeat, so 2500 lines are three full rounds and
        // 340 words more. 7919 leaves 719 when divided by 720, so the index runs 0, 719, 718 and
        // so on, giving abc, jih, jig. The step shares no factor with 720, which is why a round
        // uses every word once. Within a round the lines fall after the second word, so an
        // ascending list must have been sorted by the program.
        words << all[(i * 7919) % all.size()];
    }
    return words;
}

// Gives the rows the window should show for these words: duplicates stay, and the order is that of
// the character codes, which for lower-case letters is the alphabet.
QStringList Sorted(const QByteArrayList& words) {
    QStringList list;
    for (const QByteArray& word : words) {
        list << QString::fromLatin1(word);
    }
    std::sort(list.begin(), list.end());
    return list;
}

// Makes file permissions count for this thread even when it runs as root.
class TUnprivilegedFiles {
  public:
    // On Linux the file system user ID belongs to the calling thread alone, so other threads keep
    // their rights. Moving it from 0 to another ID also takes away root's power to bypass file
    // permissions. Without root nothing is changed, as permissions count already.
    TUnprivilegedFiles() : Root(geteuid() == 0) {
        if (Root) {
            setfsuid(65534);
        }
    }
    // Runs also when QSKIP or a failed check leaves the scope early, so later tests do not go on
    // with the reduced rights.
    ~TUnprivilegedFiles() {
        if (Root) {
            setfsuid(0);
        }
    }

  private:
    bool Root;
};

// Counts the paints of a widget while a scan runs.
class TPaintCount : public QObject {
  public:
    // The filter takes no ownership of the widget. Qt drops it by itself when this object is
    // destroyed first, so a local counter may end before the window does.
    explicit TPaintCount(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        // The null test has to come before the call. Paints outside the searching state are left
        // out, so those before and after a scan cannot satisfy a test.
        if (event->type() == QEvent::Paint && FormMain && FormMain->Searching()) {
            ++WhileSearching;
        }
        // False passes the event on; true would swallow it and the widget would not paint at all.
        return false;
    }
    int WhileSearching = 0;
};

} // namespace

// QTest calls init() and cleanup() round every test function and, where there is a _data function,
// round every row of it, so each row starts with a fixture of its own.
class TestFormMain : public QObject {
    Q_OBJECT

    std::unique_ptr<TGuiFixture> Fx;
    // Borrowed: it points to the window of the current fixture and must not be used once cleanup()
    // has dropped that. It is null until a test starts the window.
    TFormMain* Form = nullptr;

    void StartWith(const std::vector<TTestLanguage>& languages) { Form = Fx->StartWith(languages); }
    void StartWithAlpha() { StartWith({FullTestLanguage(1, "Alpha")}); }

    QString SmallDictionary() const {
        // The length 17 counts the literal's 16 characters and its closing NUL, so the last line
        // holds a single NUL byte. For the word aab the search lists a, ab, ab, ba: the CR of the
        // second line is no part of the word, the repeated ab stays, bb needs a second b, and
        // neither the empty line nor the NUL gives a row.
        return Fx->WriteFile(QStringLiteral("small.txt"),
                             QByteArray("a\nab\r\nab\nba\nbb\n\n", 17));
    }

    // A failed check in here returns only from this helper: the test is marked as failed, but the
    // caller goes on. The hint compared is Alpha's, so this suits only tests that are in that
    // language at the time.
    void VerifyIdleLook() const {
        QVERIFY(!Form->Searching());
        QVERIFY(Fx->Ui().WordInput->isEnabled());
        QVERIFY(Fx->Ui().Results->isEnabled());
        QCOMPARE(Fx->Ui().GS->toolTip(), QStringLiteral("Alpha Go"));
    }

  private slots:
    void init() {
        Fx = std::make_unique<TGuiFixture>();
        Form = nullptr;
    }
    // Called after a failed test too, so the old fixture is gone before the next init() builds its
    // own.
    void cleanup() { Fx.reset(); }

    void controlsHaveTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        // The numbers are x, y, width and height in the window's own coordinates, and they fit
        // together. The path field ends at 260 + 201 = 461, the chooser starts three pixels on and
        // ends at 485, like the picture (260 + 225). The count line ends at 312 + 17 = 329, as the
        // picture does (80 + 249).
        QTest::newRow("menu bar") << "ActionMainMenuBar1" << QRect(0, 0, 491, 27);
        QTest::newRow("word") << "WordInput" << QRect(8, 48, 241, 21);
        QTest::newRow("results") << "Results" << QRect(8, 80, 241, 225);
        QTest::newRow("count") << "NumberWords" << QRect(8, 312, 241, 17);
        QTest::newRow("dictionary") << "EditDicFileName" << QRect(260, 48, 201, 21);
        QTest::newRow("chooser") << "SpeedButton1" << QRect(464, 48, 21, 21);
        QTest::newRow("picture") << "GS" << QRect(260, 80, 225, 249);
    }

    void controlsHaveTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        StartWithAlpha();
        const QWidget* control = Form->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        // geometry() is relative to the parent, so the same numbers inside another container would
        // be another place in the window.
        QCOMPARE(control->parentWidget(), Form);
    }

    void windowIsFixedWithItsFontAndTabOrder() {
        StartWithAlpha();
        QCOMPARE(Form->size(), QSize(491, 337));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(Form->minimumSize(), Form->maximumSize());
        QVERIFY(!(Form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(Form->font().pixelSize(), 13);
        const QPoint offCentre =
            Form->frameGeometry().center() - Form->screen()->availableGeometry().center();
        // The x and y offsets are added up; two pixels of slack allow for the halves lost when a
        // centre is worked out in whole pixels.
        QVERIFY2(offCentre.manhattanLength() <= 2, "centred on the screen when first shown");
        QCOMPARE(Form->windowTitle(), Title);
        QCOMPARE(QString::fromStdString(ApplicationTitle()), Title);
        // Not the display name, which the window system appends to every
        // other window's and box's caption.
        QVERIFY(QGuiApplication::applicationDisplayName() != Title);
        // These times are in milliseconds: half a second until a hint appears, a minute until it
        // goes.
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
        QCOMPARE(Fx->Ui().GS->toolTipDuration(), 60000);
        QCOMPARE(Fx->Ui().EditDicFileName->toolTipDuration(), 60000);
        // Row heights can only be read from a filled list, hence a search first. The row count
        // checked after the loop keeps an empty list from passing.
        SearchWithEnter(*Form, SmallDictionary(), QStringLiteral("aab"));
        for (int row = 0; row < Fx->Ui().Results->model()->rowCount(); ++row) {
            QCOMPARE(Fx->Ui().Results->rowHeight(row), 16);
        }
        QVERIFY(Fx->Ui().Results->model()->rowCount() > 0);

        // QApplication::focusWidget() is null while no window of the program is active, so the Tab
        // presses sent to it below depend on this wait.
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
        QCOMPARE(QApplication::focusWidget(), Fx->Ui().WordInput);
        QList<QWidget*> order;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget();
        }
        // Five presses from the word field visit four other controls and come back to it, which
        // shows that the cycle is closed and has no further stop.
        QCOMPARE(order, (QList<QWidget*>{Fx->Ui().Results, Fx->Ui().EditDicFileName,
                                         Fx->Ui().SpeedButton1, Fx->Ui().GS, Fx->Ui().WordInput}));
    }

    // Every caption of every shipped language shows whole: the dictionary
    // caption takes the width of its text, up to the window's edge.
    void shippedCaptionsShowWhole() {
        Fx->RegisterInstallDir(QStringLiteral(VORTELLO_SHIPPED_LANGUAGES));
        Form = Fx->Start();
        // Taken by value: the loop walks its own list while its body switches the language in the
        // engine.
        const TLangList languages = LanguageEngine->LangList;
        QCOMPARE(languages.size(), size_t(5));
        for (const TLang& language : languages) {
            // The menu is not opened. The signal runs whatever the window does before showing it,
            // and the entries are read only afterwards, so that they are the current ones.
            emit Fx->Ui().ViewMenu->aboutToShow();
            const QList<QAction*> entries = Fx->Ui().LanguagesMenu->actions();
            const auto entry = std::find_if(entries.begin(), entries.end(), [&](QAction* a) {
                return a->data().toInt() == language.ID;
            });
            QVERIFY(entry != entries.end());
            (*entry)->trigger();
            // A count of seven digits makes for a long line, and a locale's separators make it
            // longer still. It is set after the switch so that it is written with the new texts.
            Form->ShowWordCount(3055422);
            for (const QLabel* label :
                 {Fx->Ui().StaticText1, Fx->Ui().WordInputLabel, Fx->Ui().NumberWords}) {
                const int needed = label->fontMetrics().horizontalAdvance(label->text());
                QVERIFY2(label->contentsRect().width() >= needed,
                         qPrintable(QString::fromStdString(language.Name) + ": " + label->text()));
                // right() is x + width - 1, the label's last pixel, so a value below the window's
                // width means that nothing is cut off at the edge.
                QVERIFY(label->geometry().right() < Form->width());
            }
            // The caption sits directly on the path field: 28 + 20 = 48, where the field begins.
            // Its width may follow the text, but its place and height may not.
            QCOMPARE(Fx->Ui().StaticText1->pos(), QPoint(260, 28));
            QCOMPARE(Fx->Ui().StaticText1->height(), 20);
            // File > Dictionaries and View > Search options have their keys,
            // none of them shared within its menu.
            for (const char* command : {"Action_Dictionaries", "Action_SearchOptions"}) {
                QVERIFY2(!QKeySequence::mnemonic(Find<QAction>(Form, command)->text()).isEmpty(),
                         command);
            }
            for (const QMenu* menu : {Fx->Ui().FileMenu, Fx->Ui().ViewMenu}) {
                QList<QKeySequence> keys;
                for (const QAction* action : menu->actions()) {
                    const QKeySequence key = QKeySequence::mnemonic(action->text());
                    // Entries without a key give an empty sequence. That has to be let through
                    // first, or the second such entry would count as a repeat.
                    QVERIFY2(key.isEmpty() || !keys.contains(key), qPrintable(action->text()));
                    keys << key;
                }
            }
        }
    }

    // Qt's own texts (the buttons of the boxes, the file dialogs) follow the
    // language of the interface, and go back to English with it.
    void qtTextsFollowTheLanguage() {
        Fx->RegisterInstallDir(QStringLiteral(VORTELLO_SHIPPED_LANGUAGES));
        Form = Fx->Start();
        const auto choose = [&](int id) {
            emit Fx->Ui().ViewMenu->aboutToShow();
            for (QAction* entry : Fx->Ui().LanguagesMenu->actions()) {
                if (entry->data().toInt() == id) {
                    entry->trigger();
                }
            }
            // In a lambda a failed QCOMPARE leaves only the lambda, but it still marks the test as
            // failed, so a switch that did not happen cannot pass unseen.
            QCOMPARE(LanguageEngine->CurrentLangID, id);
        };
        const auto cancelButton = [] {
            // A new box for each call, as its buttons get their texts when they are made; one kept
            // from before a switch could show the old language. It is never opened.
            QMessageBox box(QMessageBox::NoIcon, QString(), QString(),
                            QMessageBox::Ok | QMessageBox::Cancel);
            return box.button(QMessageBox::Cancel)->text();
        };
        // English stands last, after four other languages, so its row shows that Qt's texts really
        // return and are not just untouched from the start.
        const struct {
            int ID;
            QString Cancel;
            QString LookIn;
        } cases[] = {
            {7, QStringLiteral("Abbrechen"), QStringLiteral("Suchen in:")},
            {12, QStringLiteral("Annuler"), QStringLiteral("Voir dans :")},
            {10, QStringLiteral("Cancelar"), QStringLiteral("Ver en:")},
            {25, QStringLiteral("Отмена"), QStringLiteral("Перейти к:")},
            {1, QStringLiteral("Cancel"), QStringLiteral("Look in:")},
        };
        QCOMPARE(cancelButton(), QStringLiteral("Cancel"));
        for (const auto& c : cases) {
            choose(c.ID);
            QCOMPARE(cancelButton(), c.Cancel);
            // Asks the installed translators with Qt's own context and source text, which covers
            // the file dialog without opening one.
            QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), c.LookIn);
        }
    }

    void defaultDictionaryLiesBesideTheProgram() {
        StartWithAlpha();
        const QString folder = QCoreApplication::applicationDirPath();
        // AppDir ends in a slash and applicationDirPath() does not, hence the one added here.
        QCOMPARE(QString::fromStdString(AppDir), folder + QLatin1Char('/'));
        QCOMPARE(Fx->Ui().EditDicFileName->text(), folder + QStringLiteral("/Dict_eng.txt"));
        QCOMPARE(Fx->Ui().EditDicFileName->toolTip(), Fx->Ui().EditDicFileName->text());
        QCOMPARE(Fx->Ui().EditDicFileName->cursorPosition(), 0); // shows the path's start
        QCOMPARE(QString::fromStdString(DictFileName), Fx->Ui().EditDicFileName->text());
        // The chooser starts in the program's folder.
        QString chooserFolder;
        // An empty answer stands for a cancelled dialog, so the path stays as it is. The hook
        // refers to locals of this function and must not be called once the function has returned.
        Seams::Hooks().OpenFileName = [&](const Seams::TFileDialogRequest& request) {
            chooserFolder = request.Directory;
            return QString();
        };
        QTest::mouseClick(Fx->Ui().SpeedButton1, Qt::LeftButton);
        QCOMPARE(chooserFolder, folder);
    }

    void captionsComeFromTheLanguageFile_data() {
        QTest::addColumn<bool>("withTexts");
        QTest::newRow("every text") << true;
        QTest::newRow("no texts") << false;
    }

    void captionsComeFromTheLanguageFile() {
        QFETCH(bool, withTexts);
        TTestLanguage language = FullTestLanguage(1, "Alpha");
        if (!withTexts) {
            language.Messages.clear();
        }
        StartWith({language});
        auto text = [&](const char* key) {
            // A test text is the language's name and the key, such as Alpha Go. Without messages
            // each caption is expected to be empty, not to fall back on a built-in text.
            return withTexts ? QStringLiteral("Alpha ") + QLatin1String(key) : QString();
        };

        // The count line keeps its joining spaces even when both texts are empty: it then reads
        // blank, 0, blank.
        const QList<QPair<QString, QString>> shown = {
            {Fx->Ui().WordInputLabel->text(), text("WordInputCaption")},
            {Fx->Ui().StaticText1->text(), text("DicCaption")},
            {Fx->Ui().Action_SaveList->text(), text("SaveListCaption")},
            {Fx->Ui().Action_PrintList->text(), text("PrintListCaption")},
            {Fx->Ui().Action_Exit->text(), text("ExitCaption")},
            {Fx->Ui().Action_Help->text(), text("HelpCaption")},
            {Fx->Ui().Action_About->text(), text("AboutCaption")},
            {Fx->Ui().ActionMainMenuBar1->actions().value(0)->text(), text("FileMenuCaption")},
            {Fx->Ui().ActionMainMenuBar1->actions().value(1)->text(), text("ViewMenuCaption")},
            {Fx->Ui().ActionMainMenuBar1->actions().value(2)->text(), text("HelpMenuCaption")},
            {Fx->Ui().LanguagesMenu->menuAction()->text(), text("Languages")},
            {Fx->Ui().CopyItem->text(), text("CopyItemCaption")},
            {Fx->Ui().GS->toolTip(), text("Go")},
            {Fx->Ui().NumberWords->text(), text("Words1") + QStringLiteral(" 0 ") + text("Words2")},
        };
        for (const auto& [actual, expected] : shown) {
            QCOMPARE(actual, expected);
        }
        // Names of objects are the ones the tests and the help pages use.
        QCOMPARE(Form->findChild<QAction*>(QStringLiteral("Action_SaveList")),
                 Fx->Ui().Action_SaveList);
        QCOMPARE(Form->findChild<QAction*>(QStringLiteral("CopyItem")), Fx->Ui().CopyItem);
        QCOMPARE(Form->findChild<QLabel*>(QStringLiteral("WordInputLabel")),
                 Fx->Ui().WordInputLabel);
    }

    // The language file gives the locale of the number's digit grouping
    // (none without one), the phrases' texts, and may give singular texts
    // for one word or phrase.
    void countSentence_data() {
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("singular");
        QTest::addColumn<bool>("phrases");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("sentence");
        // Two blanks stand on each side of the number here but one in the next row: joining the
        // parts adds one, and the built-in texts bring another of their own.
        QTest::newRow("built-in texts")
            << true << "" << false << false << qint64(0) << "There are  0  words in list";
        QTest::newRow("trimmed texts")
            << false << "" << false << false << qint64(12) << "There are 12 words in list";
        QTest::newRow("no separators") << false << "" << false << false << qint64(1234567)
                                       << "There are 1234567 words in list";
        QTest::newRow("English grouping") << false << "en" << false << false << qint64(1234567)
                                          << "There are 1,234,567 words in list";
        QTest::newRow("German grouping") << false << "de" << false << false << qint64(1234567)
                                         << "There are 1.234.567 words in list";
        QTest::newRow("one, no singular texts")
            << false << "" << false << false << qint64(1) << "There are 1 words in list";
        QTest::newRow("one, singular texts")
            << false << "" << true << false << qint64(1) << "There is 1 word in list";
        QTest::newRow("two, singular texts")
            << false << "" << true << false << qint64(2) << "There are 2 words in list";
        QTest::newRow("phrases") << false << "en" << true << true << qint64(12345)
                                 << "We have 12,345 phrases found";
        // Only the second half has a singular text for phrases in this test, so the first half
        // keeps We have, whatever the count.
        QTest::newRow("one phrase")
            << false << "" << true << true << qint64(1) << "We have 1 phrase found";
        QTest::newRow("one phrase, no singular texts")
            << false << "" << false << true << qint64(1) << "We have 1 phrases found";
    }
    void countSentence() {
        QFETCH(bool, builtIn);
        QFETCH(QString, locale);
        QFETCH(bool, singular);
        QFETCH(bool, phrases);
        QFETCH(qint64, count);
        QFETCH(QString, sentence);
        TTestLanguage language = FullTestLanguage(1, "Alpha");
        // These replace the generated Alpha texts. The language has to be complete before
        // StartWith is given it.
        language.Messages["Words1"] = "There are";
        language.Messages["Words2"] = "words in list";
        language.Messages["Phrases1"] = "We have";
        language.Messages["Phrases2"] = "phrases found";
        if (singular) {
            language.Messages["Words1One"] = "There is";
            language.Messages["Words2One"] = "word in list";
            language.Messages["Phrases2One"] = "phrase found";
        }
        if (!locale.isEmpty()) {
            language.Options["Locale"] = locale.toStdString();
        }
        StartWith({language});
        if (builtIn) {
            // Has to follow StartWith, as it puts the built-in texts back over those the start
            // took from the language. Called earlier, it would be undone by them.
            Unit_ConstsAndStrings_Start();
        }
        if (phrases) {
            // ShowWordCount is given no flag for phrases; it goes by what the model was last
            // cleared for, so this has to come before it.
            Fx->Ui().Model->ClearForPhrases();
        }
        Form->ShowWordCount(count);
        QCOMPARE(Fx->Ui().NumberWords->text(), sentence);
    }

    void searchStartsFromEnterOrPicture_data() {
        QTest::addColumn<int>("key"); // pressed on the picture, reached with Tab; 0: a click
        QTest::addColumn<bool>("enterInWord");
        QTest::newRow("Enter") << 0 << true;
        QTest::newRow("click on the picture") << 0 << false;
        QTest::newRow("Space on the picture") << int(Qt::Key_Space) << false;
        QTest::newRow("Return on the picture") << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter on the picture") << int(Qt::Key_Enter) << false;
    }

    void searchStartsFromEnterOrPicture() {
        QFETCH(int, key);
        QFETCH(bool, enterInWord);
        StartWithAlpha();
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
        const QString dictionary = SmallDictionary();
        if (enterInWord) {
            SearchWithEnter(*Form, dictionary, QStringLiteral("aab"));
        } else {
            Fx->Ui().EditDicFileName->setText(dictionary);
            QTest::keyClicks(Fx->Ui().WordInput, QStringLiteral("aab"));
            if (key == 0) {
                QTest::mouseClick(Fx->Ui().GS, Qt::LeftButton);
            } else {
                // Four presses reach the picture from the word field. The limit of eight turns a
                // picture that Tab no longer reaches into a failure of the next check instead of
                // an endless loop.
                for (int i = 0; i < 8 && QApplication::focusWidget() != Fx->Ui().GS; ++i) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
                QCOMPARE(QApplication::focusWidget(), Fx->Ui().GS);
                // A real Enter on the keypad carries the keypad modifier and Return does not, so
                // each is sent as a keyboard would send it.
                QTest::keyClick(Fx->Ui().GS, Qt::Key(key),
                                key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            }
        }
        QCOMPARE(ShownResults(*Form), (QStringList{"a", "ab", "ab", "ba"}));
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Alpha Words1 4 Alpha Words2"));
        QCOMPARE(QString::fromStdString(DictFileName), dictionary);
        // Whatever started the search, the focus ends in the word field, ready for the next word.
        QCOMPARE(QApplication::focusWidget(), Fx->Ui().WordInput);
        VerifyIdleLook();
        QVERIFY(Fx->Boxes.empty());
    }

    void shippedDictionaryFindsTheWordsOfListen() {
        StartWithAlpha();
        // Ruled out first, because without the file the checks below would fail with a misleading
        // message about a word.
        QVERIFY2(QFileInfo(Fx->Ui().EditDicFileName->text()).isFile(),
                 "the build puts Dict_eng.txt beside the programs");
        QTest::keyClicks(Fx->Ui().WordInput, QStringLiteral("listen"));
        QTest::keyClick(Fx->Ui().WordInput, Qt::Key_Return);
        const QStringList shown = ShownResults(*Form);
        for (const char* word : {"enlist", "inlets", "listen", "silent", "tinsel", "lens", "in"}) {
            QVERIFY2(shown.contains(QLatin1String(word)), word);
        }
        QVERIFY(!shown.contains(QStringLiteral("tennis"))); // needs two n
        // The number is taken from the list itself, so this checks that line and list agree and
        // need not change when the dictionary does.
        QCOMPARE(Fx->Ui().NumberWords->text(),
                 QStringLiteral("Alpha Words1 %1 Alpha Words2").arg(shown.size()));
        QVERIFY(Fx->Boxes.empty());
    }

    void stopAfterFirstProgressReportKeepsWhatWasFound() {
        StartWithAlpha();
        const QByteArrayList words = ThreeLetterWords(2500);
        const QString dictionary = Fx->WriteFile(QStringLiteral("big.txt"), words.join('\n'));
        // A list rather than one string: comparing it with a single entry also proves that the
        // lambda ran exactly once.
        QStringList countAtStop;
        bool searchingLookDuringScan = false;
        // Runs in the scan's first event pump, after line 1000.
        QTimer::singleShot(0, Form, [&] {
            searchingLookDuringScan = !Fx->Ui().WordInput->isEnabled() &&
                                      !Fx->Ui().Results->isEnabled() &&
                                      Fx->Ui().GS->toolTip() == QStringLiteral("Alpha Stop");
            countAtStop << Fx->Ui().NumberWords->text();
            QTest::mouseClick(Fx->Ui().GS, Qt::LeftButton);
            VerifyIdleLook(); // at once, before the scan has returned
        });
        // The whole scan runs inside this call, which is why the timer had to be armed above;
        // afterwards it would fire too late to stop anything.
        SearchWithEnter(*Form, dictionary, QStringLiteral("abcdefghij"));
        QVERIFY(searchingLookDuringScan);
        QCOMPARE(countAtStop, QStringList{QStringLiteral("Alpha Words1 1000 Alpha Words2")});
        // Every line is a word that passes, so 1000 lines read give 1000 rows. One row more would
        // mean that the scan read on after Stop.
        QCOMPARE(ShownResults(*Form), Sorted(words.mid(0, 1000)));
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Alpha Words1 1000 Alpha Words2"));
        VerifyIdleLook();

        // Starting again clears the list and reads from the first line.
        QTest::keyClick(Fx->Ui().WordInput, Qt::Key_Return);
        QCOMPARE(ShownResults(*Form), Sorted(words));
        // 2500 and not 3500: the rows of the stopped scan do not stay in the new list.
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Alpha Words1 2500 Alpha Words2"));
    }

    // Keys typed during a scan never reach the path field; Escape stops the
    // scan as a click on Stop does, and does nothing when no scan runs.
    void keysDuringScanLeaveThePathAndEscapeStops() {
        StartWithAlpha();
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
        const QByteArrayList words = ThreeLetterWords(2500);
        const QString dictionary = Fx->WriteFile(QStringLiteral("big.txt"), words.join('\n'));
        QWidget* focusDuringScan = nullptr;
        QTimer::singleShot(0, Form, [&] { // in the pump after line 1000
            // The word field is disabled by now and cannot keep the focus. It has to rest on the
            // window itself; if it moved on to the path field, the xyz typed next would end up in
            // the path.
            focusDuringScan = QApplication::focusWidget();
            QTest::keyClicks(focusDuringScan, QStringLiteral("xyz"));
            QTest::keyClick(focusDuringScan, Qt::Key_Escape);
            VerifyIdleLook(); // at once, before the scan has returned
        });
        Fx->Ui().EditDicFileName->setText(dictionary);
        Fx->Ui().WordInput->setText(QStringLiteral("abcdefghij"));
        Fx->Ui().WordInput->setFocus();
        QTest::keyClick(Fx->Ui().WordInput, Qt::Key_Return);
        QCOMPARE(focusDuringScan, Form);
        QCOMPARE(Fx->Ui().EditDicFileName->text(), dictionary);
        QCOMPARE(Fx->Ui().WordInput->text(), QStringLiteral("abcdefghij"));
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Alpha Words1 1000 Alpha Words2"));
        QCOMPARE(QApplication::focusWidget(), Fx->Ui().WordInput);
        QVERIFY(Fx->Boxes.empty());

        // Idle: Escape starts nothing and changes nothing.
        QTest::keyClick(Form, Qt::Key_Escape);
        QTest::keyClick(Fx->Ui().WordInput, Qt::Key_Escape);
        VerifyIdleLook();
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Alpha Words1 1000 Alpha Words2"));
        QVERIFY(Fx->Boxes.empty());
    }

    // The greyed list shows, sorted and with its scroll bar, what the scan
    // has found so far, not an empty box until the scan ends.
    void listShowsTheRowsFoundSoFarDuringTheScan() {
        StartWithAlpha();
        const QByteArrayList words = ThreeLetterWords(6000);
        const QString dictionary = Fx->WriteFile(QStringLiteral("big.txt"), words.join('\n'));
        QString topRow;
        int scrollRange = 0;
        bool disabled = false;
        QTimer::singleShot(0, Form, [&] { // in the pump after line 1000
            disabled = !Fx->Ui().Results->isEnabled();
            // Asks which row lies just inside the top left corner, so it sees what is on display
            // and not merely the first row of the model.
            topRow = Fx->Ui().Results->indexAt(QPoint(2, 2)).data().toString();
            scrollRange = Fx->Ui().Results->verticalScrollBar()->maximum();
        });
        // Watches the scroll bar and not the list. It has to exist before the search, which
        // returns only after the scan.
        TPaintCount scrollBarPaints(Fx->Ui().Results->verticalScrollBar());
        SearchWithEnter(*Form, dictionary, QStringLiteral("abcdefghij"));
        QVERIFY(disabled);
        QCOMPARE(topRow, Sorted(words.mid(0, 1000)).constFirst());
        // Of 1000 rows of 16 pixels a list 225 high shows about 14, so some 986 are out of view.
        // The range passes 900 whether the bar counts rows or pixels, while a bar not updated
        // until the end would fail.
        QVERIFY2(scrollRange > 900, "the scroll bar spans the rows found so far");
        QVERIFY2(scrollBarPaints.WhileSearching > 0, "the scroll bar is drawn during the scan");
        QCOMPARE(Fx->Ui().Results->indexAt(QPoint(2, 2)).data().toString(),
                 Sorted(words).constFirst());
    }

    // A new search's list starts at its first row, however far down the
    // user had scrolled the last one.
    void newSearchShowsItsFirstRow() {
        StartWithAlpha();
        const QByteArrayList words = ThreeLetterWords(6000);
        const QString dictionary = Fx->WriteFile(QStringLiteral("big.txt"), words.join('\n'));
        SearchWithEnter(*Form, dictionary, QStringLiteral("abcdefghij"));
        QTableView* results = Fx->Ui().Results;
        // Both the scroll position and the current row go to the end, since either could pull the
        // view down again in the next search.
        results->scrollToBottom();
        results->setCurrentIndex(results->model()->index(results->model()->rowCount() - 1, 0));
        // Guards the test itself: had the list not been scrolled, the zero checked below would
        // prove nothing.
        QVERIFY(results->verticalScrollBar()->value() > 1000);
        QTest::keyClick(Fx->Ui().WordInput, Qt::Key_Return);
        QCOMPARE(results->verticalScrollBar()->value(), 0);
        QCOMPARE(results->indexAt(QPoint(2, 2)).data().toString(), Sorted(words).constFirst());
    }

    void stopAndGoInOnePumpShowsTheNewScansCount() {
        StartWithAlpha();
        const QByteArrayList words = ThreeLetterWords(2500);
        const QString dictionary = Fx->WriteFile(QStringLiteral("big.txt"), words.join('\n'));
        QTimer::singleShot(0, Form, [&] {
            QTest::mouseClick(Fx->Ui().GS, Qt::LeftButton); // Stop
            QTest::mouseClick(Fx->Ui().GS, Qt::LeftButton); // Go: a new scan, inside this pump
        });
        SearchWithEnter(*Form, dictionary, QStringLiteral("abcdefghij"));
        // The second scan runs whole inside an event pump of the first. The first, already
        // stopped, unwinds after it and must not put its own 1000 rows or count over the 2500 of
        // the second.
        QCOMPARE(ShownResults(*Form), Sorted(words));
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Alpha Words1 2500 Alpha Words2"));
        // Checked apart from Searching(), which VerifyIdleLook covers: the two nested scans must
        // both have been signed off.
        QVERIFY(!Form->ScanRunning());
        VerifyIdleLook();
    }

    void modalWindowDuringScanLetsTheListRepaint() {
        StartWithAlpha();
        const QByteArrayList words = ThreeLetterWords(2500);
        const QString dictionary = Fx->WriteFile(QStringLiteral("big.txt"), words.join('\n'));
        QList<bool> painting; // list, count while the modal window is up
        QTimer poll;
        poll.setInterval(0);
        // Ticks count only during the scan, as the || skips the increment otherwise. The number
        // moves on before the dialog opens, so ticks that arrive in the dialog's own loop find 3
        // or more and open no second one.
        int pump = 0;
        connect(&poll, &QTimer::timeout, Form, [&] {
            // The second pump: too soon after the first to repaint by itself.
            if (!Form->Searching() || ++pump != 2) {
                return;
            }
            QDialog modal(Form);
            // Armed before exec(), which does not return until accept() is called. The timer fires
            // in the dialog's own event loop, while the scan waits beneath it.
            QTimer::singleShot(0, &modal, [&] {
                painting << Fx->Ui().Results->viewport()->updatesEnabled()
                         << Fx->Ui().NumberWords->updatesEnabled();
                modal.accept();
            });
            modal.exec();
        });
        poll.start();
        SearchWithEnter(*Form, dictionary, QStringLiteral("abcdefghij"));
        // Exactly one pair also proves that the dialog did come up, and only once.
        QCOMPARE(painting, (QList<bool>{true, true}));
        QCOMPARE(ShownResults(*Form), Sorted(words));
    }

    void invalidPathDuringScanLeavesTheScanRunning() {
        StartWithAlpha();
        const QByteArrayList words = ThreeLetterWords(2500);
        const QString dictionary = Fx->WriteFile(QStringLiteral("big.txt"), words.join('\n'));
        bool stillSearching = false;
        QTimer::singleShot(0, Form, [&] {
            Fx->Ui().EditDicFileName->setText(Fx->Path(QStringLiteral("missing.txt")));
            // With a valid path this click would mean Stop. The path is checked first, so a
            // missing file brings the box and the scan goes on.
            QTest::mouseClick(Fx->Ui().GS, Qt::LeftButton);
            stillSearching = Form->Searching() && !Fx->Ui().WordInput->isEnabled();
        });
        SearchWithEnter(*Form, dictionary, QStringLiteral("abcdefghij"));
        QVERIFY(stillSearching);
        QCOMPARE(Fx->Boxes.size(), size_t(1));
        QCOMPARE(Fx->Boxes[0].Text, QStringLiteral("Alpha no such file\nAlpha choose another"));
        // The field returns to the path of the running search, whose rows then fill the list as if
        // nothing had been typed.
        QCOMPARE(Fx->Ui().EditDicFileName->text(), dictionary);
        QCOMPARE(ShownResults(*Form), Sorted(words));
        VerifyIdleLook();
    }

    void languageSwitchDuringScanShowsNewTextsAtOnce() {
        StartWith({FullTestLanguage(1, "Alpha"), FullTestLanguage(2, "Beta")});
        const QByteArrayList words = ThreeLetterWords(2500);
        const QString dictionary = Fx->WriteFile(QStringLiteral("big.txt"), words.join('\n'));
        QStringList seen; // count line and picture hint, as they change
        const auto look = [&] {
            const QString now =
                Fx->Ui().NumberWords->text() + QLatin1Char('|') + Fx->Ui().GS->toolTip();
            // Only changes are kept. The timer may fire many times with the same texts on show,
            // and the exact list expected below would otherwise depend on timing.
            if (seen.isEmpty() || seen.last() != now) {
                seen << now;
            }
        };
        bool switched = false;
        QTimer poll; // may run more than once in one pump
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, Form, [&] {
            if (!Form->Searching()) {
                return;
            }
            look();
            if (!switched) {
                // Set before the switch, so that a tick arriving while the entry is being handled
                // cannot switch again.
                switched = true;
                emit Fx->Ui().ViewMenu->aboutToShow();
                Fx->Ui().LanguagesMenu->actions().at(1)->trigger();
                look();
            }
        });
        poll.start();
        SearchWithEnter(*Form, dictionary, QStringLiteral("abcdefghij"));
        // Three states: before the switch, right after it with the count still at 1000, and at the
        // next report at 2000. The switch sets the hint to Go and the scan leaves it there. The
        // final 2500 is missing because the poll records nothing once Searching() is false.
        QCOMPARE(seen, (QStringList{
                           QStringLiteral("Alpha Words1 1000 Alpha Words2|Alpha Stop"),
                           QStringLiteral("Beta Words1 1000 Beta Words2|Beta Go"),
                           QStringLiteral("Beta Words1 2000 Beta Words2|Beta Go"),
                       }));
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Beta Words1 2500 Beta Words2"));
        QCOMPARE(ShownResults(*Form), Sorted(words));
    }

    void invalidPathShowsMessageAndRestoresField_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("text"); // <path>: the path typed
        const QString missing = QStringLiteral("Alpha no such file\nAlpha choose another");
        const QString folder =
            QStringLiteral("The dictionary must be a file, not a folder:\n<path>");
        QTest::newRow("missing file") << "missing.txt"
                                      << "aab" << missing;
        // An empty name joined to the fixture's folder is that folder itself, so a field left
        // empty needs the special mark used in the next row.
        QTest::newRow("folder") << ""
                                << "aab" << folder;
        QTest::newRow("empty field") << "<empty>"
                                     << "aab" << missing;
        // An empty word alone brings no box. That one comes here shows that the path is checked
        // before the word.
        QTest::newRow("missing file, empty word") << "missing.txt"
                                                  << "" << missing;
        QTest::newRow("folder, empty word") << ""
                                            << "" << folder;
    }

    void invalidPathShowsMessageAndRestoresField() {
        QFETCH(QString, path);
        QFETCH(QString, word);
        QFETCH(QString, text);
        StartWithAlpha();
        const QString dictionary = SmallDictionary();
        // A search that worked supplies the path and the rows that the failed one must leave in
        // place.
        SearchWithEnter(*Form, dictionary, QStringLiteral("aab"));
        const QStringList before = ShownResults(*Form);

        const QString typed = path == QLatin1String("<empty>") ? QString() : Fx->Path(path);
        SearchWithEnter(*Form, typed, word);
        QCOMPARE(Fx->Boxes.size(), size_t(1));
        QCOMPARE(int(Fx->Boxes[0].Kind), int(Seams::TBoxKind::Information));
        QCOMPARE(Fx->Boxes[0].Caption, Title);
        // The rows are built before init() makes the fixture, so they cannot name its folder; the
        // placeholder is filled in here with the path really typed.
        QCOMPARE(Fx->Boxes[0].Text, QString(text).replace(QStringLiteral("<path>"), typed));
        QCOMPARE(Fx->Boxes[0].Owner, Form); // centred on the window
        QCOMPARE(Fx->Ui().EditDicFileName->text(), dictionary);
        QCOMPARE(Fx->Ui().EditDicFileName->cursorPosition(), 0);
        QCOMPARE(QString::fromStdString(DictFileName), dictionary);
        QCOMPARE(ShownResults(*Form), before);
        VerifyIdleLook();
    }

    void emptyWordStaysIdleAndKeepsTheList() {
        StartWithAlpha();
        SearchWithEnter(*Form, SmallDictionary(), QStringLiteral("aab"));
        // The dictionary is valid here, so the search gets as far as the empty word, which ends it
        // without a box and without clearing the rows.
        SearchWithEnter(*Form, Fx->Ui().EditDicFileName->text(), QString());
        QCOMPARE(ShownResults(*Form), (QStringList{"a", "ab", "ab", "ba"}));
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Alpha Words1 4 Alpha Words2"));
        QVERIFY(Fx->Boxes.empty());
        VerifyIdleLook();
    }

    void unreadableDictionaryEndsInTheErrorBox() {
        StartWithAlpha();
        const QString readable = SmallDictionary();
        SearchWithEnter(*Form, readable, QStringLiteral("aab"));
        const QString locked = Fx->WriteFile(QStringLiteral("locked.txt"), "a\n");
        // Others may pass through the folder but not list it. The unprivileged user can therefore
        // still find the file, and the search fails when opening it, not earlier as if the file
        // were missing.
        QFile::setPermissions(QFileInfo(locked).absolutePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ExeGroup | QFile::ExeOther);
        QFile::setPermissions(locked, {});
        {
            // The block ends the reduced rights right after the search, so the checks and the
            // later searches run with the usual ones.
            TUnprivilegedFiles asUser;
            // Some systems open the file all the same, for instance when the process holds extra
            // rights. The error cannot be brought about there, so the test is skipped and not
            // failed.
            if (QFile probe(locked); probe.open(QIODevice::ReadOnly)) {
                QSKIP("this machine lets the test read a file without read permission");
            }
            Fx->Ui().EditDicFileName->setText(locked);
            QTest::keyClick(Fx->Ui().WordInput, Qt::Key_Return);
        }
        QCOMPARE(Fx->Boxes.size(), size_t(1));
        QCOMPARE(int(Fx->Boxes[0].Kind), int(Seams::TBoxKind::Critical));
        QCOMPARE(Fx->Boxes[0].Caption, Title);
        QCOMPARE(Fx->Boxes[0].Text, QStringLiteral("File access denied: \"%1\"").arg(locked));
        QCOMPARE(Fx->Boxes[0].Owner, Form); // centred on the window
        // The window stays in its searching look; list and count untouched.
        QVERIFY(Form->Searching());
        QVERIFY(!Fx->Ui().WordInput->isEnabled());
        QVERIFY(!Fx->Ui().Results->isEnabled());
        QCOMPARE(Fx->Ui().GS->toolTip(), QStringLiteral("Alpha Stop"));
        QCOMPARE(ShownResults(*Form), (QStringList{"a", "ab", "ab", "ba"}));
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Alpha Words1 4 Alpha Words2"));

        // The next click only brings the idle look back; the one after searches.
        Fx->Ui().EditDicFileName->setText(readable);
        QTest::mouseClick(Fx->Ui().GS, Qt::LeftButton);
        VerifyIdleLook();
        QCOMPARE(ShownResults(*Form), (QStringList{"a", "ab", "ab", "ba"}));
        Fx->Ui().WordInput->setText(QStringLiteral("bb"));
        QTest::mouseClick(Fx->Ui().GS, Qt::LeftButton);
        QCOMPARE(ShownResults(*Form), QStringList{"bb"});
        QCOMPARE(Fx->Boxes.size(), size_t(1));
    }

    void errorBoxAddsPeriodByLastByte_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("shown");
        // The last byte is compared with the period, 0x2E: a greater one gets a period added,
        // others do not. So the exclamation mark (0x21) and the comma (0x2C) stay as they are,
        // while the slash (0x2F) and all letters get one.
        QTest::newRow("letter") << QByteArray("File not found") << QByteArray("File not found.");
        QTest::newRow("period") << QByteArray("Done.") << QByteArray("Done.");
        QTest::newRow("below the period") << QByteArray("Stop!") << QByteArray("Stop!");
        QTest::newRow("comma") << QByteArray("a,") << QByteArray("a,");
        QTest::newRow("slash") << QByteArray("a/") << QByteArray("a/.");
        // The last byte is 0xA9, which is 169 unsigned. Read as a signed char it would be negative
        // and fall below the period, so this row holds the comparison to unsigned bytes.
        QTest::newRow("high byte") << QByteArray("caf\xc3\xa9") << QByteArray("caf\xc3\xa9.");
        // There is no last byte to look at; the text must come back empty and not as a lone
        // period.
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void errorBoxAddsPeriodByLastByte() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(ErrorBoxText(message.toStdString())), shown);
    }

    // Screen readers name every control Tab reaches in the interface's
    // language; the picture by what a click on it does now.
    void controlsHaveAccessibleNames() {
        StartWithAlpha();
        // Opens the search options first, so that the loop below also meets their controls.
        TriggerCommand(Form, "Action_SearchOptions");
        const auto name = [](QWidget* control) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            // A control without an interface counts as one without a name, so it fails the check
            // instead of crashing the test.
            return accessible ? accessible->text(QAccessible::Name) : QString();
        };
        for (QWidget* control : Form->findChildren<QWidget*>()) {
            // isVisibleTo() skips controls hidden inside the window. One with a focus proxy hands
            // its focus to another control and is never the one a reader names, so it is left out.
            if ((control->focusPolicy() & Qt::TabFocus) && control->isVisibleTo(Form) &&
                !control->focusProxy()) {
                QVERIFY2(!name(control).isEmpty(), qPrintable(control->objectName()));
            }
        }
        QCOMPARE(name(Fx->Ui().EditDicFileName), QStringLiteral("Alpha DicCaption"));
        QCOMPARE(name(Find<QWidget>(Form, "OptionMaxWords")),
                 QStringLiteral("Phrases of up to words"));
        QCOMPARE(name(Fx->Ui().GS), QStringLiteral("Alpha Go"));
        QString duringScan;
        QTimer poll;
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, Form, [&] {
            if (Form->Searching()) {
                // Overwritten at each tick of the scan, so the last value stands. It stays empty
                // if no tick came, and the comparison below then fails.
                duringScan = name(Fx->Ui().GS);
            }
        });
        poll.start();
        const QByteArrayList words = ThreeLetterWords(2500);
        SearchWithEnter(*Form, Fx->WriteFile(QStringLiteral("big.txt"), words.join('\n')),
                        QStringLiteral("abcdefghij"));
        QCOMPARE(duringScan, QStringLiteral("Alpha Stop"));
        QCOMPARE(name(Fx->Ui().GS), QStringLiteral("Alpha Go"));
    }

    // A path longer than the field shows its file name, the middle left
    // out, and whole in the hint and while it is edited.
    void longPathShowsTheFileName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << "/d/Dict_eng.txt" << false;
        QTest::newRow("long") << "/home/someone/.local/lib/vortello/some/deeper/folder/Dict_deu.txt"
                              << true;
    }

    void longPathShowsTheFileName() {
        QFETCH(QString, path);
        QFETCH(bool, elided);
        StartWithAlpha();
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
        // The file need not exist, as the chooser's answer goes into the field unchecked.
        Seams::Hooks().OpenFileName = [&](const Seams::TFileDialogRequest&) { return path; };
        QTest::mouseClick(Fx->Ui().SpeedButton1, Qt::LeftButton);
        // The cast is not checked at run time: the field has to have been made as a TPathEdit.
        auto* field = static_cast<TPathEdit*>(Fx->Ui().EditDicFileName);
        QCOMPARE(field->text(), path);
        QCOMPARE(field->toolTip(), path);
        // text(), compared above, stays whole. Only what is drawn is shortened, so a search still
        // gets the full path.
        const QString shown = field->ShownText();
        if (elided) {
            QVERIFY2(shown.endsWith(QStringLiteral("Dict_deu.txt")), qPrintable(shown));
            QVERIFY2(shown.startsWith(QStringLiteral("/home")), qPrintable(shown));
            QVERIFY(shown.contains(QChar(0x2026)));
        } else {
            QCOMPARE(shown, path);
        }
        field->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return field->hasFocus(); }));
        // With the focus in the field the path is being edited, so the shortening has to be gone.
        QCOMPARE(field->ShownText(), path);
    }

    void chooserButtonSetsThePathUnchecked_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<int>("key"); // pressed on "...", reached with Tab; 0: a click
        QTest::newRow("chosen, even if missing") << "/no/such/dictionary.txt" << true << 0;
        // An empty answer stands for a cancelled dialog: the chooser is asked, but the path from
        // before is kept.
        QTest::newRow("cancelled") << "" << false << 0;
        QTest::newRow("chosen with Space")
            << "/no/such/dictionary.txt" << true << int(Qt::Key_Space);
        QTest::newRow("chosen with Enter")
            << "/no/such/dictionary.txt" << true << int(Qt::Key_Return);
    }

    void chooserButtonSetsThePathUnchecked() {
        QFETCH(QString, answer);
        QFETCH(bool, changes);
        QFETCH(int, key);
        StartWithAlpha();
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
        const QString before = Fx->Ui().EditDicFileName->text();
        QList<Seams::TFileDialogRequest> asked;
        Seams::Hooks().OpenFileName = [&](const Seams::TFileDialogRequest& request) {
            asked << request;
            return answer;
        };
        if (key == 0) {
            QTest::mouseClick(Fx->Ui().SpeedButton1, Qt::LeftButton);
        } else {
            for (int i = 0; i < 8 && QApplication::focusWidget() != Fx->Ui().SpeedButton1; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QCOMPARE(QApplication::focusWidget(), Fx->Ui().SpeedButton1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            // A button clicks when Space is released.
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key));
        }
        // Exactly one request: a key that opened the chooser both on press and on release would
        // show up here.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].Directory, QCoreApplication::applicationDirPath());
        QCOMPARE(asked[0].Filter, QString());
        const QString expected = changes ? answer : before;
        QCOMPARE(Fx->Ui().EditDicFileName->text(), expected);
        QCOMPARE(Fx->Ui().EditDicFileName->toolTip(), expected);
        QCOMPARE(Fx->Ui().EditDicFileName->cursorPosition(), 0);
        // DictFileName follows the field at once, with no search in between. A file that does not
        // exist is reported only when a search starts, so no box comes here.
        QCOMPARE(QString::fromStdString(DictFileName), expected);
        QVERIFY(Fx->Boxes.empty());
    }
};

VORTELLO_WINDOW_TEST_MAIN(TestFormMain)

#include "FormMainTest.moc"
