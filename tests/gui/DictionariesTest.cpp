// The dictionaries of the main window, driven as a user would: the one the
// interface's language proposes at start and after a switch, a choice of
// the user that no switch undoes, File > Dictionaries and its entries, the
// dictionary last searched across a restart, and the folder "..." opens in.

#include "GuiFixture.h"
#include "PathLooks.h"
#include "UnitMain/UnitMain.h"
#include "UnitMain/WordLists.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"
#include "support/StoreFile.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A language of the test with the [LangOptions] lines given.
TTestLanguage Language(int id, const std::string& name,
                       std::map<std::string, std::string> options = {}) {
    TTestLanguage language = FullTestLanguage(id, name);
    language.Options = std::move(options);
    return language;
}

QString Shipped(const char* file) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(file);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rights of a normal user while it lives, also for a test run by root,
// whose writes no file mode stops. The C library checks access against the
// real user, so that changes too; the saved one stays root to come back.
class TAsNormalUser {
  public:
    TAsNormalUser() {
        if (::geteuid() != 0) {
            return;
        }
        constexpr uid_t Nobody = 65534;
        Group = ::setresgid(Nobody, Nobody, 0) == 0;
        User = Group && ::setresuid(Nobody, Nobody, 0) == 0;
    }
    // Whether the rights are those of a normal user now.
    bool Taken() const { return ::geteuid() != 0; }
    ~TAsNormalUser() {
        if (User && ::setresuid(0, 0, 0) != 0) {
            qFatal("cannot become root again");
        }
        if (Group && ::setresgid(0, 0, 0) != 0) {
            qFatal("cannot take root's group again");
        }
    }
    TAsNormalUser(const TAsNormalUser&) = delete;
    TAsNormalUser& operator=(const TAsNormalUser&) = delete;

  private:
    bool Group = false;
    bool User = false;
};

} // namespace

class TestDictionaries : public QObject {
    Q_OBJECT

    std::unique_ptr<TGuiFixture> Fx;
    TFormMain* Form = nullptr;
    QString SavedWordListFolder;
    QString SavedWordListInfoFolder;

    QString Field() const { return Fx->Ui().EditDicFileName->text(); }

    void Restart() {
        Fx->Stop();
        Form = Fx->Start();
    }

    void SwitchLanguage(int id) {
        emit Fx->Ui().ViewMenu->aboutToShow();
        for (QAction* entry : Fx->Ui().LanguagesMenu->actions()) {
            if (entry->data().toInt() == id) {
                entry->trigger();
            }
        }
        QCOMPARE(LanguageEngine->CurrentLangID, id);
    }

    QMenu* DictionariesMenu() const { return Find<QMenu>(Form, "DictionariesMenu"); }

    // The menu's entries as it lists them on opening: headings and
    // separators as "#<text>", dictionaries as "<text>|<path>".
    QStringList MenuEntries() const {
        QMenu* menu = DictionariesMenu();
        emit menu->aboutToShow();
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            if (action->objectName() == QLatin1String("DictionariesHeading")) {
                entries << QLatin1Char('#') + action->text();
            } else {
                entries << action->text() + QLatin1Char('|') + action->data().toString();
            }
        }
        return entries;
    }

    void ChooseFromMenu(const QString& path) {
        QMenu* menu = DictionariesMenu();
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String("DictionaryAction") &&
                action->data().toString() == path) {
                action->trigger();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no entry for ") + path));
    }

    void ChooseWithChooser(const QString& path) {
        Seams::Hooks().OpenFileName = [path](const Seams::TFileDialogRequest&) { return path; };
        QTest::mouseClick(Fx->Ui().SpeedButton1, Qt::LeftButton);
    }

    // Types a path into the field, as the user does, and starts a search
    // with an empty word: the path is checked and taken, nothing is scanned.
    void TypePath(const QString& path) {
        QLineEdit* field = Fx->Ui().EditDicFileName;
        field->selectAll();
        QTest::keyClicks(field, path);
        Fx->Ui().WordInput->clear();
        QTest::keyClick(Fx->Ui().WordInput, Qt::Key_Return);
    }

    void Search(const QString& word) {
        Fx->Ui().WordInput->setText(word);
        QTest::keyClick(Fx->Ui().WordInput, Qt::Key_Return);
    }

    // Each test's own word lists of the system.
    QString WordListDir() const { return Fx->Path(QStringLiteral("dict")); }
    QString WordListInfoDir() const { return Fx->Path(QStringLiteral("wordlist")); }

  private slots:
    void init() {
        Fx = std::make_unique<TGuiFixture>();
        SavedWordListFolder = WordListFolder;
        SavedWordListInfoFolder = WordListInfoFolder;
        QDir().mkpath(WordListDir());
        QDir().mkpath(WordListInfoDir());
        WordListFolder = WordListDir();
        WordListInfoFolder = WordListInfoDir();
        for (const char* file :
             {"Dict_eng.txt", "Dict_deu.txt", "Dict_fra.txt", "Dict_spa.txt", "Dict_rus.txt"}) {
            QVERIFY2(QFileInfo(Shipped(file)).isFile(), "the build makes every dictionary");
        }
    }

    void cleanup() {
        Fx.reset();
        Form = nullptr;
        WordListFolder = SavedWordListFolder;
        WordListInfoFolder = SavedWordListInfoFolder;
    }

    // What a language file names, and what the window proposes for it.
    // "<link>" is a symbolic link made in the program's folder for the test,
    // pointing to linkTo ("<outside>": a file of the test's own folder).
    void proposalAtStart_data() {
        QTest::addColumn<QString>("dictionary"); // "-": no such line
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("linkTo");
        QTest::newRow("its own") << "Dict_deu.txt"
                                 << "Dict_deu.txt"
                                 << "";
        QTest::newRow("another shipped one") << "Dict_rus.txt"
                                             << "Dict_rus.txt"
                                             << "";
        QTest::newRow("no such line") << "-"
                                      << "Dict_eng.txt"
                                      << "";
        QTest::newRow("empty") << ""
                               << "Dict_eng.txt"
                               << "";
        QTest::newRow("missing") << "Dict_xyz.txt"
                                 << "Dict_eng.txt"
                                 << "";
        QTest::newRow("a folder") << "."
                                  << "Dict_eng.txt"
                                  << "";
        QTest::newRow("a path out of the program's folder") << "../bin/Dict_deu.txt"
                                                            << "Dict_eng.txt"
                                                            << "";
        QTest::newRow("a link to a file out of the program's folder") << "<link>"
                                                                      << "Dict_eng.txt"
                                                                      << "<outside>";
        QTest::newRow("a link to a shipped one") << "<link>"
                                                 << "<link>"
                                                 << "Dict_deu.txt";
    }

    void proposalAtStart() {
        QFETCH(QString, dictionary);
        QFETCH(QString, proposed);
        QFETCH(QString, linkTo);
        const QString link =
            QStringLiteral("DictionariesTest-%1.txt").arg(QCoreApplication::applicationPid());
        const auto removeLink = qScopeGuard([&] { QFile::remove(Shipped(qPrintable(link))); });
        if (!linkTo.isEmpty()) {
            const QString target = linkTo == QLatin1String("<outside>")
                                       ? Fx->WriteFile(QStringLiteral("outside.txt"), "ab\n")
                                       : linkTo;
            QVERIFY(QFile::link(target, Shipped(qPrintable(link))));
            dictionary.replace(QLatin1String("<link>"), link);
            proposed.replace(QLatin1String("<link>"), link);
        }
        std::map<std::string, std::string> options;
        if (dictionary != QLatin1String("-")) {
            options["Dictionary"] = dictionary.toStdString();
        }
        Form = Fx->StartWith({Language(1, "Alpha", options)});
        const QString expected = Shipped(proposed.toLatin1().constData());
        QCOMPARE(Field(), expected);
        QCOMPARE(Fx->Ui().EditDicFileName->toolTip(), expected);
        QCOMPARE(QString::fromStdString(DictFileName), expected);
        QVERIFY(Fx->Boxes.empty());
    }

    // Each switch proposes the new language's dictionary, the designed one
    // where the language names none or a missing one; with the options
    // shown, its alphabet too.
    void proposalFollowsTheLanguage() {
        Fx->InstallLanguages(
            {Language(1, "Alpha", {{"Dictionary", "Dict_fra.txt"}}),
             Language(2, "Beta", {{"Dictionary", "Dict_rus.txt"}, {"Alphabet", "beta TILES"}}),
             Language(3, "Gamma", {{"Dictionary", "Dict_none.txt"}}), Language(4, "Delta")});
        Fx->RegisterInstallDir(Fx->InstallDir());
        // One alphabet installed beside the languages.
        QFile list(Fx->Path(QStringLiteral("install/LangSettings.ini")));
        QVERIFY(list.open(QIODevice::Append));
        list.write("[Alphabets]\n1=Beta.ini\n");
        list.close();
        Fx->WriteFile(QStringLiteral("install/Beta.ini"),
                      "[Alphabet]\nName=Beta tiles\n[Tiles]\nA=1\nB=3\n");
        Form = Fx->Start();
        auto* letters = Find<QComboBox>(Form, "OptionLetters");
        const int asWritten = letters->currentIndex();
        QCOMPARE(Field(), Shipped("Dict_fra.txt"));
        const struct {
            int ID;
            const char* Proposed;
        } switches[] = {{2, "Dict_rus.txt"},
                        {3, "Dict_eng.txt"},
                        {1, "Dict_fra.txt"},
                        {4, "Dict_eng.txt"},
                        {2, "Dict_rus.txt"}};
        for (const auto& s : switches) {
            SwitchLanguage(s.ID);
            QCOMPARE(Field(), Shipped(s.Proposed));
            QCOMPARE(QString::fromStdString(DictFileName), Shipped(s.Proposed));
        }
        // Hidden options take no alphabet; shown, the language's is picked.
        QCOMPARE(letters->currentIndex(), asWritten);
        TriggerCommand(Form, "Action_SearchOptions");
        SwitchLanguage(1);
        SwitchLanguage(2);
        QCOMPARE(letters->currentText(), QStringLiteral("Beta tiles"));
        QVERIFY(Fx->Boxes.empty());
    }

    // However the user chose a dictionary, a switch of language keeps it.
    void switchKeepsTheUsersChoice_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("typed and taken") << "typed";
        QTest::newRow("typed, not yet taken") << "typing";
        QTest::newRow("with ...") << "chooser";
        QTest::newRow("from the menu") << "menu";
    }

    void switchKeepsTheUsersChoice() {
        QFETCH(QString, how);
        Form = Fx->StartWith({Language(1, "Alpha", {{"Dictionary", "Dict_deu.txt"}}),
                              Language(2, "Beta", {{"Dictionary", "Dict_spa.txt"}})});
        const QString mine = Fx->WriteFile(QStringLiteral("mine.txt"), "ab\nba\n");
        if (how == QLatin1String("typed")) {
            TypePath(mine);
        } else if (how == QLatin1String("typing")) {
            Fx->Ui().EditDicFileName->selectAll();
            QTest::keyClicks(Fx->Ui().EditDicFileName, mine);
        } else if (how == QLatin1String("chooser")) {
            ChooseWithChooser(mine);
        } else {
            ChooseFromMenu(Shipped("Dict_fra.txt"));
        }
        const QString chosen = how == QLatin1String("menu") ? Shipped("Dict_fra.txt") : mine;
        QCOMPARE(Field(), chosen);
        SwitchLanguage(2);
        QCOMPARE(Field(), chosen);
        SwitchLanguage(1);
        QCOMPARE(Field(), chosen);
        QVERIFY(Fx->Boxes.empty());
    }

    // A path typed and refused is no choice: the field shows the proposal
    // again, and the next switch still proposes.
    void refusedPathIsNoChoice() {
        Form = Fx->StartWith({Language(1, "Alpha", {{"Dictionary", "Dict_deu.txt"}}),
                              Language(2, "Beta", {{"Dictionary", "Dict_spa.txt"}})});
        TypePath(Fx->Path(QStringLiteral("no-such.txt")));
        QCOMPARE(Fx->Boxes.size(), size_t(1));
        QCOMPARE(Field(), Shipped("Dict_deu.txt"));
        SwitchLanguage(2);
        QCOMPARE(Field(), Shipped("Dict_spa.txt"));
    }

    // File > Dictionaries: the shipped dictionaries named by the languages
    // that propose them, the system's word lists named by their language,
    // the last five chosen.
    void menuListsEveryDictionary() {
        Fx->WriteFile(QStringLiteral("dict/ngerman"), "Tag\n");
        Fx->WriteFile(QStringLiteral("dict/spanish"), "casa\n");
        Fx->WriteFile(QStringLiteral("dict/american-english"), "cat\n");
        Fx->WriteFile(QStringLiteral("dict/british-english-huge"), "colour\n");
        Fx->WriteFile(QStringLiteral("wordlist/wngerman"),
                      "Language: deutsch (New German)\nHash-Name: ngerman\n"
                      "Emacsen-Name: german-new8\nCoding-System: utf-8\n");
        // Debian's Spanish description is still in Latin-1.
        Fx->WriteFile(QStringLiteral("wordlist/wspanish"),
                      "Language: castellano (Spanish)\nHash-Name: spanish\n"
                      "Casechars: [a-z\xe1\xe9\xed\xf1]\nCoding-System: iso-8859-1\n");
        // Two lists in one description; one of them is not installed.
        Fx->WriteFile(QStringLiteral("wordlist/wamerican"),
                      "Language: american (American English)\nHash-Name: american-english\n\n"
                      "Language: american-large (American English -- large)\n"
                      "Hash-Name: american-english-large\n");
        // A variant after "--" shows in parentheses, the separator left out.
        Fx->WriteFile(QStringLiteral("wordlist/wbritish-huge"),
                      "Language: british-huge (British English -- huge -- 2024)\n"
                      "Hash-Name: british-english-huge\n");
        // A name that is no file name of the folder is no list.
        Fx->WriteFile(QStringLiteral("wordlist/wevil"),
                      "Language: evil (Evil)\nHash-Name: ../mine.txt\n");
        Fx->WriteFile(QStringLiteral("mine.txt"), "x\n");
        Form = Fx->StartWith({Language(1, "Alpha", {{"Dictionary", "Dict_spa.txt"}}),
                              Language(2, "Beta & Co", {{"Dictionary", "Dict_rus.txt"}}),
                              Language(3, "Gamma", {{"Dictionary", "Dict_spa.txt"}})});
        const QString dict = WordListDir() + QLatin1Char('/');
        const QStringList expected = {
            QStringLiteral("#Shipped with the program"),
            QStringLiteral("Alpha (Dict_spa.txt)|") + Shipped("Dict_spa.txt"),
            QStringLiteral("Beta && Co (Dict_rus.txt)|") + Shipped("Dict_rus.txt"),
            QStringLiteral("Dict_deu.txt|") + Shipped("Dict_deu.txt"),
            QStringLiteral("Dict_eng.txt|") + Shipped("Dict_eng.txt"),
            QStringLiteral("Dict_fra.txt|") + Shipped("Dict_fra.txt"),
            QStringLiteral("#Word lists of the system"),
            QStringLiteral("American English (american-english)|") + dict +
                QStringLiteral("american-english"),
            QStringLiteral("British English (huge, 2024) (british-english-huge)|") + dict +
                QStringLiteral("british-english-huge"),
            QStringLiteral("New German (ngerman)|") + dict + QStringLiteral("ngerman"),
            QStringLiteral("Spanish (spanish)|") + dict + QStringLiteral("spanish"),
        };
        const QStringList shown = MenuEntries();
        // Builds of other dictionaries may lie beside the program too.
        QCOMPARE(shown.mid(0, 3), expected.mid(0, 3));
        for (const QString& entry : expected) {
            QVERIFY2(shown.contains(entry), qPrintable(entry));
        }
        QCOMPARE(shown.mid(shown.indexOf(expected[6])), expected.mid(6));
        // The current one is marked, and only it.
        QMenu* menu = DictionariesMenu();
        for (const QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String("DictionaryAction")) {
                QCOMPARE(action->isChecked(), action->data().toString() == Shipped("Dict_spa.txt"));
                QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());
            }
        }
        // It sits in the File menu after Print list.
        const QList<QAction*> file = Fx->Ui().FileMenu->actions();
        const qsizetype print = file.indexOf(Fx->Ui().Action_PrintList);
        QCOMPARE(file.value(print + 1), menu->menuAction());
        QCOMPARE(menu->menuAction()->text(), QStringLiteral("&Dictionaries"));
    }

    // Choosing an entry sets the field; the last five chosen, newest first,
    // follow the other entries, also after a restart.
    void menuChoosesAndRemembersTheLastFive() {
        Form = Fx->StartWith({Language(1, "Alpha")});
        QStringList chosen;
        for (int i = 1; i <= 6; ++i) {
            chosen << Fx->WriteFile(QStringLiteral("list%1.txt").arg(i), "ab\n");
        }
        for (int i = 0; i < 5; ++i) {
            ChooseWithChooser(chosen[i]);
        }
        ChooseFromMenu(chosen[1]); // from the last chosen: to the top again
        QCOMPARE(Field(), chosen[1]);
        QCOMPARE(QString::fromStdString(DictFileName), chosen[1]);
        TypePath(chosen[5]);
        ChooseFromMenu(Shipped("Dict_deu.txt"));
        QCOMPARE(Field(), Shipped("Dict_deu.txt"));
        // The shipped one chosen last is listed above, not again below.
        const QStringList recent = {
            QStringLiteral("#Last chosen"),           chosen[5] + QLatin1Char('|') + chosen[5],
            chosen[1] + QLatin1Char('|') + chosen[1], chosen[4] + QLatin1Char('|') + chosen[4],
            chosen[3] + QLatin1Char('|') + chosen[3],
        };
        QStringList shown = MenuEntries();
        QCOMPARE(shown.mid(shown.indexOf(recent[0])), recent);
        Restart();
        shown = MenuEntries();
        QCOMPARE(shown.mid(shown.indexOf(recent[0])), recent);
        QVERIFY(Fx->Boxes.empty());
    }

    // The dictionary last searched comes back at the next start when the
    // user had chosen it; a proposal is made afresh by the language then.
    void lastSearchedAcrossARestart_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected"); // after the restart
        QTest::newRow("chosen") << "chosen"
                                << "mine";
        QTest::newRow("chosen, then removed") << "removed"
                                              << "mine";
        QTest::newRow("the proposal") << "proposal"
                                      << "Dict_deu.txt";
        QTest::newRow("the proposal, language switched") << "switched"
                                                         << "Dict_spa.txt";
        QTest::newRow("chosen, not searched") << "unsearched"
                                              << "Dict_deu.txt";
    }

    void lastSearchedAcrossARestart() {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        Form = Fx->StartWith({Language(1, "Alpha", {{"Dictionary", "Dict_deu.txt"}}),
                              Language(2, "Beta", {{"Dictionary", "Dict_spa.txt"}})});
        const QString mine = Fx->WriteFile(QStringLiteral("mine.txt"), "ab\nba\n");
        if (how != QLatin1String("proposal") && how != QLatin1String("switched")) {
            ChooseWithChooser(mine);
        }
        if (how != QLatin1String("unsearched")) {
            Search(QStringLiteral("ab"));
        }
        if (how == QLatin1String("switched")) {
            SwitchLanguage(2);
        }
        if (how == QLatin1String("removed")) {
            QVERIFY(QFile::remove(mine));
        }
        Restart();
        QCOMPARE(Field(), expected == QLatin1String("mine")
                              ? mine
                              : Shipped(expected.toLatin1().constData()));
        QCOMPARE(QString::fromStdString(DictFileName), Field());
        // A remembered choice stays through a switch, as any choice does.
        SwitchLanguage(LanguageEngine->CurrentLangID == 1 ? 2 : 1);
        if (expected == QLatin1String("mine")) {
            QCOMPARE(Field(), mine);
        } else {
            QVERIFY(Field() != mine);
        }
        QVERIFY(Fx->Boxes.empty());
        // A remembered file that is gone is found out by Go, as any path is.
        if (how == QLatin1String("removed")) {
            Search(QStringLiteral("ab"));
            QCOMPARE(Fx->Boxes.size(), std::size_t{1});
            QCOMPARE(Fx->Boxes[0].Text, QStringLiteral("Beta no such file\nBeta choose another"));
            QCOMPARE(Field(), mine);
        }
    }

    // The remembered dictionary may lie on a mount that no longer answers,
    // where a look at it never comes back: the window comes up showing it
    // without a look, and Go is the first to look (and finds it missing).
    void rememberedDictionaryIsLookedAtOnlyByGo() {
        Fx->InstallLanguages({Language(1, "Alpha", {{"Dictionary", "Dict_fra.txt"}})});
        const QString mount = Fx->Path(QStringLiteral("mount"));
        const QString remembered = mount + QStringLiteral("/words.txt");
        QDir().mkpath(Fx->Path(QStringLiteral("config/Zembrava")));
        Fx->WriteFile(
            QStringLiteral("config/Zembrava/VORTELLO.reg"),
            QByteArray::fromStdString(StoreFileText(
                "\"InstallDir\"=\"" + QFile::encodeName(Fx->InstallDir()).toStdString() +
                "\"\n\"LastDictionary\"=\"" + QFile::encodeName(remembered).toStdString() +
                "\"\n\"LastDictionaryChosen\"=dword:00000001\n")));
        WatchPathLooks(QFile::encodeName(mount).toStdString());
        Form = Fx->Start();
        QCoreApplication::processEvents();
        QCOMPARE(PathLooks(), 0);
        QCOMPARE(Field(), remembered);
        QVERIFY(Fx->Boxes.empty());
        Search(QStringLiteral("ab"));
        QVERIFY(PathLooks() > 0);
        QCOMPARE(Fx->Boxes.size(), std::size_t{1});
        QCOMPARE(Fx->Boxes[0].Text, QStringLiteral("Alpha no such file\nAlpha choose another"));
        WatchPathLooks(std::string());
    }

    // Values of another type or empty in the store are as good as missing.
    void malformedStoreGivesTheProposal_data() {
        QTest::addColumn<QByteArray>("values");
        QTest::newRow("a number for the path")
            << QByteArray("\"LastDictionary\"=dword:00000001\n\"LastDictionaryChosen\"=dword:"
                          "00000001\n");
        QTest::newRow("an empty path")
            << QByteArray("\"LastDictionary\"=\"\"\n\"LastDictionaryChosen\"=dword:00000001\n");
        QTest::newRow("a text for chosen")
            << QByteArray("\"LastDictionary\"=\"/etc/hostname\"\n\"LastDictionaryChosen\"=\"1\"\n");
        QTest::newRow("chosen out of range")
            << QByteArray("\"LastDictionary\"=\"/etc/hostname\"\n\"LastDictionaryChosen\"=dword:"
                          "00000002\n");
    }

    void malformedStoreGivesTheProposal() {
        QFETCH(QByteArray, values);
        Fx->InstallLanguages({Language(1, "Alpha", {{"Dictionary", "Dict_fra.txt"}})});
        QDir().mkpath(Fx->Path(QStringLiteral("config/Zembrava")));
        Fx->WriteFile(QStringLiteral("config/Zembrava/VORTELLO.reg"),
                      QByteArray::fromStdString(StoreFileText(
                          "\"InstallDir\"=\"" + QFile::encodeName(Fx->InstallDir()).toStdString() +
                          "\"\n" + values.toStdString())));
        Form = Fx->Start();
        QCOMPARE(Field(), Shipped("Dict_fra.txt"));
        QVERIFY(Fx->Boxes.empty());
    }

    // A store the user may read but not write still gives everything it
    // holds: the language, the remembered dictionary and the options.
    void readOnlyStoreGivesWhatItHolds() {
        Fx->InstallLanguages({Language(1, "Alpha"), Language(7, "Gamma")});
        const QString folder = Fx->Path(QStringLiteral("config/Zembrava"));
        QDir().mkpath(folder);
        const QString store = Fx->WriteFile(
            QStringLiteral("config/Zembrava/VORTELLO.reg"),
            QByteArray::fromStdString(StoreFileText(
                "\"InstallDir\"=\"" + QFile::encodeName(Fx->InstallDir()).toStdString() +
                "\"\n\"DefaultLangID\"=dword:00000007\n\"LastDictionary\"=\"" +
                QFile::encodeName(Shipped("Dict_fra.txt")).toStdString() +
                "\"\n\"LastDictionaryChosen\"=dword:00000001\n"
                "\"SearchOptionsShown\"=dword:00000001\n\"OptionBlanks\"=dword:00000003\n")));
        const QByteArray before = ReadAll(store);
        // A normal user may pass through the test's folders, not write them.
        QVERIFY(::chmod(QFile::encodeName(Fx->Path(QString())).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(store).constData(), 0444) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        const auto writable =
            qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });
        {
            const TAsNormalUser user;
            if (!user.Taken()) {
                QSKIP("root here may not take the rights of a normal user");
            }
            Form = Fx->Start();
        }
        QCOMPARE(LanguageEngine->CurrentLangID, 7);
        QCOMPARE(Fx->Ui().WordInputLabel->text(), QStringLiteral("Gamma WordInputCaption"));
        QCOMPARE(Field(), Shipped("Dict_fra.txt"));
        QVERIFY(Find<QWidget>(Form, "SearchOptionsPanel")->isVisible());
        QCOMPARE(Find<QSpinBox>(Form, "OptionBlanks")->value(), 3);
        QVERIFY(Fx->Boxes.empty());
        QCOMPARE(ReadAll(store), before);
    }

    // "..." opens in the folder of the current dictionary.
    void chooserOpensInTheDictionarysFolder() {
        Form = Fx->StartWith({Language(1, "Alpha")});
        QStringList asked;
        const auto click = [&] {
            Seams::Hooks().OpenFileName = [&](const Seams::TFileDialogRequest& request) {
                asked << request.Directory;
                return QString();
            };
            QTest::mouseClick(Fx->Ui().SpeedButton1, Qt::LeftButton);
        };
        click();
        QDir().mkpath(Fx->Path(QStringLiteral("lists/de")));
        const QString typed = Fx->WriteFile(QStringLiteral("lists/de/words.txt"), "a\n");
        TypePath(typed);
        click();
        ChooseFromMenu(Shipped("Dict_rus.txt"));
        click();
        QCOMPARE(asked, (QStringList{QCoreApplication::applicationDirPath(),
                                     Fx->Path(QStringLiteral("lists/de")),
                                     QCoreApplication::applicationDirPath()}));
    }
};

VORTELLO_WINDOW_TEST_MAIN(TestDictionaries)

#include "DictionariesTest.moc"
