// Copy Item, the language menu and Help, driven through the real window.

#include "GuiFixture.h"
#include "UnitMain/ResultsModel.h"
#include "UnitMain/UnitMain.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"
#include "Version.h"
#include "platform/Application.h"
#include "support/StoreFile.h"

#include <QActionGroup>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sys/stat.h>

// Each test starts with a bare fixture and no window. It first prepares what the program will
// find, such as languages, stores and files, and only then starts the window through StartWith()
// or the fixture's Start(). Message boxes and opened documents are recorded by the fixture, and
// the tests compare these records with what they expect. Three tests go behind that: two set a
// hook of Seams to null to reach the real message box or document opener, and one calls the real
// file dialogs.
class TestCopyAndMenus : public QObject {
    Q_OBJECT

    std::unique_ptr<TGuiFixture> Fx;
    // Null until the test starts the window, because several tests must change the store or the
    // language files before the program reads them.
    TFormMain* Form = nullptr;

    // Focus and shortcuts depend on the window being active, hence the wait. A QVERIFY that fails
    // in this helper marks the test as failed but leaves only the helper, not the test that called
    // it.
    void StartWith(const std::vector<TTestLanguage>& languages) {
        Form = Fx->StartWith(languages);
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
    }

    // Opens and closes a menu as the user would see it open.
    static void OpenAndClose(QMenu* menu) {
        // popup() returns at once, unlike exec(), and emits aboutToShow on the way, the signal on
        // which the window rebuilds its language menu.
        menu->popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        menu->hide();
    }

    QAction* FindWordsItem() const { return Find<QAction>(Form, "FindWordsItem"); }

    // A right click on the list at a point of its viewport, as the window
    // system delivers it: the press, then the request for the popup menu.
    void RightClick(const QPoint& at) const {
        // The table is a scroll area whose rows are drawn in the viewport, so mouse events go
        // there, and positions such as those from visualRect() are in its coordinates.
        QWidget* viewport = Fx->Ui().Results->viewport();
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        // QTest's mouse press does not bring a context menu request with it, so one is built by
        // hand. sendEvent() delivers it before returning and takes no ownership, which is why it
        // can live on the stack.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &request);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        QVERIFY(QTest::qWaitFor([&] { return Fx->Ui().PMResults->isVisible(); }));
    }
    // The n-th command (from 1) of the open popup menu, chosen with the keys.
    void ChooseFromPopup(int n) const {
        // A menu just opened has no entry highlighted, so the first Down lands on entry 1 and n
        // presses on entry n.
        for (int i = 0; i < n; ++i) {
            QTest::keyClick(Fx->Ui().PMResults, Qt::Key_Down);
        }
        QTest::keyClick(Fx->Ui().PMResults, Qt::Key_Return);
    }
    QList<int> SelectedRows() const {
        QList<int> rows;
        for (const QModelIndex& index : Fx->Ui().Results->selectionModel()->selectedRows()) {
            rows << index.row();
        }
        return rows;
    }

    struct TEntry {
        QString Text;
        int ID;
        bool Checked;
        // QCOMPARE on two lists of entries compares them element by element through this operator.
        bool operator==(const TEntry& other) const {
            return Text == other.Text && ID == other.ID && Checked == other.Checked;
        }
    };
    QList<TEntry> LanguageEntries() const {
        QList<TEntry> entries;
        for (const QAction* action : Fx->Ui().LanguagesMenu->actions()) {
            // The action's data holds the language ID; toInt() gives 0 for an action without one,
            // which would not match the IDs expected in the tests.
            entries << TEntry{action->text(), action->data().toInt(), action->isChecked()};
        }
        return entries;
    }
    // The language actions the window holds: exactly those of the submenu.
    void VerifyNoStrayLanguageActions() const {
        // findChildren() looks at all descendants of the window, so actions left over from an
        // earlier rebuild turn up here even though the submenu no longer shows them.
        QList<QAction*> owned = Form->findChildren<QAction*>(QStringLiteral("LanguageAction"));
        QList<QAction*> shown = Fx->Ui().LanguagesMenu->actions();
        // The two lists may hold the same actions in different order. Sorting both by pointer
        // makes the comparison one of sets, in which a leftover or a missing action shows up.
        std::sort(owned.begin(), owned.end());
        std::sort(shown.begin(), shown.end());
        QCOMPARE(owned, shown);
    }

  private slots:
    void init() {
        Fx = std::make_unique<TGuiFixture>();
        Form = nullptr;
    }
    void cleanup() { Fx.reset(); }

    void copyItemNeedsFocusAndSelection_data() {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("throughPopup");
        QTest::addColumn<QString>("clipboard");
        // The list reads a, ab, b, ba, so row 3 is "ba" and row 1 is "ab". "before" is the marker
        // put on the clipboard beforehand, and means that nothing was copied.
        QTest::newRow("focused, selected") << true << 3 << false << "ba";
        QTest::newRow("focused, selected, from the popup menu") << true << 1 << true << "ab";
        QTest::newRow("focused, nothing selected") << true << -1 << false << "before";
        QTest::newRow("selected, not focused") << false << 3 << false << "before";
    }

    void copyItemNeedsFocusAndSelection() {
        QFETCH(bool, focused);
        QFETCH(int, row);
        QFETCH(bool, throughPopup);
        QFETCH(QString, clipboard);
        StartWith({FullTestLanguage(1, "Alpha")});
        SearchWithEnter(*Form, Fx->WriteFile(QStringLiteral("d.txt"), "ba\nab\nb\na\n"),
                        QStringLiteral("ab"));
        QCOMPARE(ShownResults(*Form), (QStringList{"a", "ab", "b", "ba"}));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // Row -1 skips this step, so the list is left just as the search filled it.
        if (row >= 0) {
            Fx->Ui().Results->setCurrentIndex(Fx->Ui().Results->model()->index(row, 0));
        }
        (focused ? static_cast<QWidget*>(Fx->Ui().Results) : Fx->Ui().WordInput)->setFocus();
        // Waits for either state: for the list to gain the focus, or for it to be without it when
        // the word field takes it.
        QVERIFY(QTest::qWaitFor([&] { return Fx->Ui().Results->hasFocus() == focused; }));
        if (throughPopup) {
            // The menu is opened directly rather than by a right click, so that the row chosen
            // above stays selected whatever lies under the pointer.
            Fx->Ui().PMResults->popup(Fx->Ui().Results->mapToGlobal(QPoint(5, 5)));
            QVERIFY(QTest::qWaitFor([&] { return Fx->Ui().PMResults->isVisible(); }));
            QTest::keyClick(Fx->Ui().PMResults, Qt::Key_Down);
            QTest::keyClick(Fx->Ui().PMResults, Qt::Key_Return);
        } else {
            TriggerCommand(Form, "CopyItem");
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }

    // An entry holding a zero byte is copied as the list shows it: up to that byte.
    void copyItemStopsAtAZeroByte() {
        StartWith({FullTestLanguage(1, "Alpha")});
        // The length is given because a string_view made from the bare literal would end at the
        // zero byte and hold "ab" alone; with 5 the entry really contains the byte and what
        // follows it.
        Fx->Ui().Model->Add(std::string_view("ab\0cd", 5));
        Fx->Ui().Model->Publish();
        Fx->Ui().Results->setCurrentIndex(Fx->Ui().Results->model()->index(0, 0));
        Fx->Ui().Results->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return Fx->Ui().Results->hasFocus(); }));
        TriggerCommand(Form, "CopyItem");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ab"));
    }

    // A right click selects the row under the pointer before the menu opens,
    // so Copy Item copies that row; below the last row it keeps the selection.
    void rightClickSelectsTheRowUnderThePointer() {
        StartWith({FullTestLanguage(1, "Alpha")});
        SearchWithEnter(*Form, Fx->WriteFile(QStringLiteral("d.txt"), "ba\nab\n"),
                        QStringLiteral("ab"));
        QTableView* results = Fx->Ui().Results;
        QCOMPARE(ShownResults(*Form), (QStringList{"ab", "ba"}));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // The starting point for the checks below: the focus is in the word field, so the list can
        // only have gained it through the right click.
        QVERIFY(Fx->Ui().WordInput->hasFocus());
        const QRect second = results->visualRect(results->model()->index(1, 0));
        RightClick(second.center());
        QCOMPARE(SelectedRows(), QList<int>{1});
        QVERIFY(results->hasFocus());
        ChooseFromPopup(1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ba"));

        const QRect first = results->visualRect(results->model()->index(0, 0));
        // Two pixels above the bottom edge of the viewport, far below the two rows of this list,
        // so no row lies there and row 1 must stay selected.
        RightClick(QPoint(first.center().x(), results->viewport()->height() - 2));
        QCOMPARE(SelectedRows(), QList<int>{1});
        QVERIFY(Fx->Ui().PMResults->isVisible());
        // The menu has to be closed before the next right click, since RightClick() waits only for
        // a visible menu and would be content with the old one.
        Fx->Ui().PMResults->hide();
        RightClick(first.center());
        QCOMPARE(SelectedRows(), QList<int>{0});
        Fx->Ui().PMResults->hide();
    }

    // The pop-up menu's Copy Item copies the row the menu was opened on, also
    // when the focus stayed in the word field (as it may where the window
    // system's menu request comes without a click on the list).
    void copyItemFromThePopupWithTheFocusInTheWordField_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("third row") << 2 << "b";
        QTest::newRow("no row") << -1 << "before";
    }

    void copyItemFromThePopupWithTheFocusInTheWordField() {
        QFETCH(int, row);
        QFETCH(QString, clipboard);
        StartWith({FullTestLanguage(1, "Alpha")});
        SearchWithEnter(*Form, Fx->WriteFile(QStringLiteral("d.txt"), "ba\nab\nb\na\n"),
                        QStringLiteral("ab"));
        QTableView* results = Fx->Ui().Results;
        QVERIFY(Fx->Ui().WordInput->hasFocus());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        if (row >= 0) {
            // Set through the selection model, which selects the row without moving the focus to
            // the list. With row -1 nothing is selected.
            results->selectionModel()->setCurrentIndex(results->model()->index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect);
        }
        const QPoint at(5, 5);
        // Only the request is sent, with no mouse press before it, so neither the focus nor the
        // selected row changes. The point is near the top of the list, yet it is the selected
        // third row, "b", that gets copied.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at,
                                  results->viewport()->mapToGlobal(at));
        QApplication::sendEvent(results->viewport(), &request);
        QVERIFY(QTest::qWaitFor([&] { return Fx->Ui().PMResults->isVisible(); }));
        QVERIFY(Fx->Ui().WordInput->hasFocus());
        ChooseFromPopup(1);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        // Afterwards Copy Item needs the focused list again.
        QGuiApplication::clipboard()->setText(QStringLiteral("after"));
        // Lets the events still queued from the closing menu run first, so that the command below
        // is judged by the focus alone.
        QTest::qWait(0);
        TriggerCommand(Form, "CopyItem");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("after"));
    }

    // "Find words in this word", after Copy Item: the row becomes the source
    // word and the search runs; with no row selected the command is greyed.
    void findWordsInThisWordSearchesTheRow() {
        StartWith({FullTestLanguage(1, "Alpha")});
        // The order matters to the tests themselves: ChooseFromPopup() picks by position, 1 for
        // Copy Item and 2 for this command.
        QCOMPARE(Fx->Ui().PMResults->actions(),
                 (QList<QAction*>{Fx->Ui().CopyItem, FindWordsItem(),
                                  Find<QAction>(Form, "MeaningItem")}));
        QCOMPARE(Find<QAction>(Form, "MeaningItem")->text(), QStringLiteral("What does it mean?"));
        QCOMPARE(FindWordsItem()->text(), QStringLiteral("Find words in this word"));
        const QString dictionary =
            Fx->WriteFile(QStringLiteral("d.txt"), "ab\nba\na\nb\nabc\nc\ncab\n");
        // No word of the dictionary can be made from the letters of "zz", which gives an empty
        // list and so a right click that meets no row.
        SearchWithEnter(*Form, dictionary, QStringLiteral("zz"));
        QVERIFY(ShownResults(*Form).isEmpty());
        RightClick(QPoint(20, 8)); // no row there
        QVERIFY(!FindWordsItem()->isEnabled());
        Fx->Ui().PMResults->hide();

        SearchWithEnter(*Form, dictionary, QStringLiteral("abc"));
        QCOMPARE(ShownResults(*Form), (QStringList{"a", "ab", "abc", "b", "ba", "c", "cab"}));
        // Row 1 of the sorted list is "ab". Taking it as the source word leaves a, ab, b and ba: 4
        // of the 7 words, as the count below says.
        RightClick(Fx->Ui().Results->visualRect(Fx->Ui().Results->model()->index(1, 0)).center());
        QVERIFY(FindWordsItem()->isEnabled());
        ChooseFromPopup(2);
        QCOMPARE(Fx->Ui().WordInput->text(), QStringLiteral("ab"));
        QCOMPARE(ShownResults(*Form), (QStringList{"a", "ab", "b", "ba"}));
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Alpha Words1 4 Alpha Words2"));
        // The search has ended by the time the command returns, and the word field is open for
        // input again.
        QVERIFY(!Form->Searching());
        QVERIFY(Fx->Ui().WordInput->isEnabled());
    }

    // Ctrl+S, Ctrl+P, Ctrl+Q and F1 choose their commands from anywhere in the
    // window, and the menus show them; Ctrl+C in the list copies its row.
    void standardKeysChooseTheirCommands_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("save list") << "Action_SaveList" << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("print list") << "Action_PrintList" << QKeySequence(Qt::CTRL | Qt::Key_P);
        QTest::newRow("exit") << "Action_Exit" << QKeySequence(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("help") << "Action_Help" << QKeySequence(Qt::Key_F1);
        QTest::newRow("copy item") << "CopyItem" << QKeySequence(Qt::CTRL | Qt::Key_C);
    }

    void standardKeysChooseTheirCommands() {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        StartWith({FullTestLanguage(1, "Alpha")});
        SearchWithEnter(*Form, Fx->WriteFile(QStringLiteral("d.txt"), "ba\nab\n"),
                        QStringLiteral("ab"));
        auto* command = Form->findChild<QAction*>(action);
        QVERIFY(command);
        QCOMPARE(command->shortcut(), keys);
        // An empty name is what a cancelled dialog returns, so the save command ends without
        // writing a file or waiting for a real dialog.
        Seams::Hooks().SaveFileName = [](const Seams::TFileDialogRequest&) { return QString(); };
        Fx->NextAnswer = false; // no printing
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // Ending the program would end every later test's event loops too.
        if (action == QLatin1String("Action_Exit")) {
            // Only the connections to the window are cut; the action is still triggered by its
            // keys, and the spy made below still counts it.
            QObject::disconnect(command, &QAction::triggered, Form, nullptr);
        }
        QSignalSpy chosen(command, &QAction::triggered);
        QWidget* where = Fx->Ui().WordInput;
        if (action == QLatin1String("CopyItem")) {
            // In the word field Ctrl+C copies the field's text, not the row.
            Fx->Ui().WordInput->selectAll();
            // The field holds "ab", selected whole. It handles Ctrl+C itself while it has the
            // focus, so the action's count stays at 0 and the field's text reaches the clipboard.
            QTest::keySequence(where, keys);
            QCOMPARE(chosen.count(), 0);
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ab"));
            Fx->Ui().Results->setCurrentIndex(Fx->Ui().Results->model()->index(1, 0));
            where = Fx->Ui().Results;
            where->setFocus();
            QVERIFY(QTest::qWaitFor([&] { return where->hasFocus(); }));
        }
        QTest::keySequence(where, keys);
        // Exactly one trigger: none would mean that the keys do not reach the command, two that
        // they are bound twice.
        QCOMPARE(chosen.count(), 1);
        if (action == QLatin1String("CopyItem")) {
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ba"));
        }
        if (action == QLatin1String("Action_PrintList")) {
            QCOMPARE(Fx->Boxes.size(), std::size_t(1)); // the question came, and was answered no
        }
    }

    // A change of language shows the list's count in the new words.
    void languageSwitchKeepsTheCount() {
        StartWith({FullTestLanguage(1, "Alpha"), FullTestLanguage(2, "Beta")});
        // Of the four words, "zz" cannot be made from "ab", which leaves the count of 3 that must
        // survive the switch.
        SearchWithEnter(*Form, Fx->WriteFile(QStringLiteral("d.txt"), "ba\nab\nb\nzz\n"),
                        QStringLiteral("ab"));
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Alpha Words1 3 Alpha Words2"));
        // The language actions exist only after a menu has been about to show. Emitting the signal
        // builds them without opening anything; the entry at index 1 is then Beta.
        emit Fx->Ui().ViewMenu->aboutToShow();
        Fx->Ui().LanguagesMenu->actions().at(1)->trigger();
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Beta Words1 3 Beta Words2"));
        QCOMPARE(ShownResults(*Form), (QStringList{"ab", "b", "ba"}));
    }

    void languageMenuIsRebuiltOnEveryPopup() {
        StartWith({FullTestLanguage(1, "Alpha"), FullTestLanguage(2, "Beta"),
                   FullTestLanguage(3, "Gamma")});
        QVERIFY(Fx->Ui().LanguagesMenu->actions().isEmpty()); // until the first pop-up
        // Each round opens several menus, so actions that a rebuild failed to remove would pile up
        // and be found by the checks after the loop.
        for (int round = 0; round < 3; ++round) {
            for (QMenu* menu : {Fx->Ui().FileMenu, Fx->Ui().HelpMenu, Fx->Ui().ViewMenu}) {
                OpenAndClose(menu);
            }
            // View, then its Languages submenu: two rebuilds.
            Fx->Ui().ViewMenu->popup(QPoint(20, 20));
            OpenAndClose(Fx->Ui().LanguagesMenu);
            Fx->Ui().ViewMenu->hide();
        }
        QVERIFY(Fx->Ui().LanguagesMenu->menuAction()->isEnabled());
        QCOMPARE(LanguageEntries(),
                 (QList<TEntry>{{"Alpha", 1, true}, {"Beta", 2, false}, {"Gamma", 3, false}}));
        VerifyNoStrayLanguageActions();
        // One of a kind: the menu draws a mark at the checked entry only,
        // no empty box at the others.
        for (const QAction* action : Fx->Ui().LanguagesMenu->actions()) {
            QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());
        }

        // Choosing Gamma switches every caption at once; the next pop-up
        // shows the check mark there.
        Form->ShowWordCount(7);
        Fx->Ui().LanguagesMenu->actions().at(2)->trigger();
        // Triggering the action takes effect before trigger() returns, so the captions below can
        // be checked without running an event loop.
        QCOMPARE(LanguageEngine->CurrentLangID, 3);
        QCOMPARE(Fx->Ui().StaticText1->text(), QStringLiteral("Gamma DicCaption"));
        QCOMPARE(Fx->Ui().Action_Exit->text(), QStringLiteral("Gamma ExitCaption"));
        QCOMPARE(Fx->Ui().ActionMainMenuBar1->actions().at(1)->text(),
                 QStringLiteral("Gamma ViewMenuCaption"));
        QCOMPARE(Fx->Ui().GS->toolTip(), QStringLiteral("Gamma Go"));
        // The count is 0, not the 7 passed to ShowWordCount() above: the switch writes the label
        // anew from the list, and that is empty because no search was run.
        QCOMPARE(Fx->Ui().NumberWords->text(), QStringLiteral("Gamma Words1 0 Gamma Words2"));
        // Opening the Help menu is enough for the language entries to be rebuilt and the check
        // mark to move; the View menu need not be opened.
        OpenAndClose(Fx->Ui().HelpMenu);
        QCOMPARE(LanguageEntries(),
                 (QList<TEntry>{{"Alpha", 1, false}, {"Beta", 2, false}, {"Gamma", 3, true}}));
        VerifyNoStrayLanguageActions();
    }

    void languageMenuIsGreyedWithoutLanguages() {
        // The folder is registered, so the program finds an installation but no languages in it.
        // The fixture's Start() is called directly, since StartWith() would install some.
        Fx->RegisterInstallDir(Fx->InstallDir()); // an empty folder: no LangSettings.ini
        Form = Fx->Start();
        OpenAndClose(Fx->Ui().ViewMenu);
        QVERIFY(!Fx->Ui().LanguagesMenu->menuAction()->isEnabled());
        QVERIFY(Fx->Ui().LanguagesMenu->actions().isEmpty());
        VerifyNoStrayLanguageActions();
    }

    // A store that cannot keep the choice: the switch is done in full, then
    // the user is told, once, which file could not be written and why.
    void languageSwitchWithAStoreThatCannotKeepIt_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("reason");
        // The first value picks the branch that spoils the store in the test below; the second is
        // the system's error text, which the message must end with.
        QTest::newRow("below a plain file") << "below a file"
                                            << "Not a directory";
        QTest::newRow("a folder in its place") << "folder"
                                               << "Is a directory";
        QTest::newRow("over the size limit") << "huge"
                                             << "File too large";
    }

    void languageSwitchWithAStoreThatCannotKeepIt() {
        QFETCH(QString, state);
        QFETCH(QString, reason);
        StartWith({FullTestLanguage(1, "Alpha"), FullTestLanguage(2, "Beta")});
        // The store could still be written while the program started, so the box counted later
        // belongs to the switch alone.
        QCOMPARE(Fx->Boxes.size(), size_t(0));
        QString store = Fx->Path(QStringLiteral("config/Zembrava/VORTELLO.reg"));
        if (state == QLatin1String("below a file")) {
            Fx->WriteFile(QStringLiteral("blocker"), "");
            // The window is already running when the variable changes, so the store's path has to
            // be worked out again when the choice is written. "blocker" is a plain file, and no
            // folder can be made below it.
            qputenv("XDG_CONFIG_HOME",
                    QFile::encodeName(Fx->Path(QStringLiteral("blocker/config"))));
            store = Fx->Path(QStringLiteral("blocker/config/Zembrava/VORTELLO.reg"));
        } else if (state == QLatin1String("folder")) {
            // The check on remove() also shows that the store file existed at this path, so the
            // folder made next really takes its place.
            QVERIFY(QFile::remove(store));
            QVERIFY(QDir().mkpath(store));
        } else {
            QFile file(store);
            QVERIFY(file.open(QIODevice::Append));
            // 2 << 20 is 2,097,152 bytes, added behind what the store already holds.
            QVERIFY(file.write(QByteArray(2 << 20, ';')) == (2 << 20));
        }
        // Opening the View menu fills the Languages submenu, so that there are entries to walk
        // through when it pops up by itself below. Two presses of Down then reach Beta.
        OpenAndClose(Fx->Ui().ViewMenu);
        // Through the menu, as the user chooses it.
        Fx->Ui().LanguagesMenu->popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitFor([&] { return Fx->Ui().LanguagesMenu->isVisible(); }));
        QTest::keyClick(Fx->Ui().LanguagesMenu, Qt::Key_Down);
        QTest::keyClick(Fx->Ui().LanguagesMenu, Qt::Key_Down);
        QTest::keyClick(Fx->Ui().LanguagesMenu, Qt::Key_Return);
        // The captions change although the store refused the choice: a failed write does not undo
        // the switch.
        QCOMPARE(Fx->Ui().StaticText1->text(), QStringLiteral("Beta DicCaption"));
        QCOMPARE(Fx->Boxes.size(), size_t(1));
        QCOMPARE(int(Fx->Boxes[0].Kind), int(Seams::TBoxKind::Critical));
        QCOMPARE(Fx->Boxes[0].Caption, QStringLiteral("VORTELLO v" VORTELLO_VERSION));
        // Both values go into a single arg() call, which replaces them together, so a "%2" that
        // happened to stand in the path would not be taken for a placeholder.
        QCOMPARE(Fx->Boxes[0].Text,
                 QStringLiteral("The language choice cannot be remembered. Cannot write file "
                                "\"%1\". %2.")
                     .arg(store, reason));
        QVERIFY(Form->isVisible());
    }

    // The window starts whatever state the store is in; when the choice
    // cannot be kept, one box says so once the window is up.
    void startWithAStoreThatCannotKeepTheChoice_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("reason"); // empty: no box
        // This row expects no box: the store already names language 2, and starting with a choice
        // that is already kept needs no write.
        QTest::newRow("read-only, holding the choice") << "read-only"
                                                       << "";
        QTest::newRow("a FIFO in its place") << "fifo"
                                             << "Not a regular file";
        QTest::newRow("a folder in its place") << "folder"
                                               << "Is a directory";
    }

    void startWithAStoreThatCannotKeepTheChoice() {
        QFETCH(QString, state);
        QFETCH(QString, reason);
        Fx->InstallLanguages({FullTestLanguage(1, "Alpha"), FullTestLanguage(2, "Beta")});
        // The folder comes from a system store; the user's is spoiled.
        const QString system = Fx->Path(QStringLiteral("sys1/Zembrava"));
        QVERIFY(QDir().mkpath(system));
        // Only the installation folder is registered here, and no language, so whatever the user's
        // store adds or fails to add is seen in the language shown.
        Fx->WriteFile(
            QStringLiteral("sys1/Zembrava/VORTELLO.reg"),
            QByteArray::fromStdString(StoreFileText(
                "\"InstallDir\"=\"" + QFile::encodeName(Fx->InstallDir()).toStdString() + "\"\n")));
        const QString store = Fx->Path(QStringLiteral("config/Zembrava/VORTELLO.reg"));
        // The folder above the store must exist first, as neither mkfifo() nor WriteFile()'s file
        // should depend on the program having made it.
        QVERIFY(QDir().mkpath(Fx->Path(QStringLiteral("config/Zembrava"))));
        if (state == QLatin1String("read-only")) {
            Fx->WriteFile(
                QStringLiteral("config/Zembrava/VORTELLO.reg"),
                QByteArray::fromStdString(StoreFileText("\"DefaultLangID\"=dword:00000002\n")));
            // Readable but not writable, so the choice can be taken from it while any attempt to
            // write would end in an error and a box.
            QVERIFY(QFile::setPermissions(store, QFileDevice::ReadOwner));
        } else if (state == QLatin1String("fifo")) {
            // Opening a FIFO in the ordinary way for reading waits until something opens it for
            // writing. A program that did so here would hang, so the row also shows that the start
            // does not block.
            QCOMPARE(::mkfifo(QFile::encodeName(store).constData(), 0600), 0);
        } else {
            QVERIFY(QDir().mkpath(store));
        }
        Form = Fx->Start();
        // The box comes from the event loop after the window is up. The wait gives it time to
        // appear, and in the read-only row gives an unwanted box the same chance.
        QTest::qWait(50);
        // Beta can only come from the choice in the readable store. In the other rows there is no
        // choice to read, and the first language, Alpha, is applied.
        QCOMPARE(Fx->Ui().StaticText1->text(), reason.isEmpty()
                                                   ? QStringLiteral("Beta DicCaption")
                                                   : QStringLiteral("Alpha DicCaption"));
        if (reason.isEmpty()) {
            QCOMPARE(Fx->Boxes.size(), size_t(0));
            return;
        }
        QCOMPARE(Fx->Boxes.size(), size_t(1));
        QCOMPARE(Fx->Boxes[0].Caption, QStringLiteral("VORTELLO v" VORTELLO_VERSION));
        QCOMPARE(Fx->Boxes[0].Text,
                 QStringLiteral("The language choice cannot be remembered. Cannot write file "
                                "\"%1\". %2.")
                     .arg(store, reason));
    }

    // The language to apply has a file that cannot be read (a FIFO in its
    // place): the window comes up in the built-in English, and one box names
    // the file once the window is up.
    void startWithTheLanguageFileUnreadable() {
        Fx->InstallLanguages({FullTestLanguage(1, "Alpha"), FullTestLanguage(2, "Beta")});
        // lang1.ini belongs to Alpha, the language applied when no choice is stored. It is
        // replaced before the start, as the program reads it while starting.
        const QString file = Fx->Path(QStringLiteral("install/lang1.ini"));
        QVERIFY(QFile::remove(file));
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        Fx->RegisterInstallDir(Fx->InstallDir());
        Form = Fx->Start();
        QTest::qWait(50);
        QCOMPARE(Fx->Ui().FileMenu->title(), QStringLiteral("&File"));
        // The caption is the built-in one, neither Alpha's nor Beta's: the program does not move
        // on to the next language when the one to apply cannot be read.
        QCOMPARE(Fx->Ui().StaticText1->text(), QStringLiteral("Choose Dictionary:"));
        QCOMPARE(Fx->Boxes.size(), size_t(1));
        QCOMPARE(Fx->Boxes[0].Caption, QStringLiteral("VORTELLO v" VORTELLO_VERSION));
        QCOMPARE(Fx->Boxes[0].Text,
                 QStringLiteral("Cannot open file \"%1\". Not a regular file\nThe built-in "
                                "English texts are shown.")
                     .arg(file));
    }

    // The real boxes behind the seam: modal over the whole program, with the
    // icon and buttons of their kind, and the answer given back.
    void realMessageBoxes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("icon");
        // Expected in ascending order of their values, Ok before Cancel, because the test sorts
        // the buttons it finds before comparing.
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<bool>("answer");
        const int ok = QMessageBox::Ok, cancel = QMessageBox::Cancel;
        QTest::newRow("information") << int(Seams::TBoxKind::Information)
                                     << int(QMessageBox::NoIcon) << QList<int>{ok} << ok << true;
        QTest::newRow("confirmation, OK")
            << int(Seams::TBoxKind::OkCancel) << int(QMessageBox::NoIcon) << QList<int>{ok, cancel}
            << ok << true;
        QTest::newRow("confirmation, Cancel")
            << int(Seams::TBoxKind::OkCancel) << int(QMessageBox::NoIcon) << QList<int>{ok, cancel}
            << cancel << false;
        QTest::newRow("error") << int(Seams::TBoxKind::Critical) << int(QMessageBox::Critical)
                               << QList<int>{ok} << ok << true;
    }

    void realMessageBoxes() {
        QFETCH(int, kind);
        QFETCH(int, icon);
        QFETCH(QList<int>, buttons);
        QFETCH(int, press);
        QFETCH(bool, answer);
        StartWith({FullTestLanguage(1, "Alpha")});
        // Without a hook, ShowMessageBox() puts up a real QMessageBox instead of recording the
        // request in the fixture.
        Seams::Hooks().MessageBox = nullptr;
        QStringList seen;
        // Set before the call that shows the box, since that call returns only when the box is
        // closed; the lambda runs inside the box's event loop and presses the button from there.
        // Capturing by reference works because the locals outlive that loop.
        QTimer::singleShot(0, Form, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return;
            }
            QList<int> shown;
            for (QAbstractButton* button : box->buttons()) {
                shown << int(box->standardButton(button));
            }
            // The order of the buttons depends on the platform's style, so it is taken out of the
            // comparison.
            std::sort(shown.begin(), shown.end());
            seen << box->windowTitle() << box->text() << QString::number(box->icon())
                 << QString::number(box->windowModality() == Qt::ApplicationModal);
            QVERIFY(shown == buttons);
            box->button(QMessageBox::StandardButton(press))->click();
        });
        Seams::TMessageBoxRequest request;
        request.Kind = Seams::TBoxKind(kind);
        request.Caption = QStringLiteral("Caption");
        request.Text = QStringLiteral("Text");
        QCOMPARE(Seams::ShowMessageBox(request), answer);
        // The four strings are title, text, icon number and "1" for application-modal. Had the
        // lambda found no box, the list would be empty and fail here.
        QCOMPARE(seen, (QStringList{"Caption", "Text", QString::number(icon), "1"}));
    }

    void realFileDialogs_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("open") << false << "words.dic"
                              << "words.dic";
        // "list" has no extension and gets the default one, "list.csv" keeps its own, and
        // "words.dic" is a file the test creates first, so saving under that name replaces
        // something.
        QTest::newRow("save adds the default extension") << true << "list"
                                                         << "list.txt";
        QTest::newRow("save keeps a given extension") << true << "list.csv"
                                                      << "list.csv";
        QTest::newRow("save replaces a file without asking") << true << "words.dic"
                                                             << "words.dic";
    }

    void realFileDialogs() {
        QFETCH(bool, save);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        Form = Fx->Start();
        Fx->WriteFile(QStringLiteral("words.dic"), "a\n");
        Seams::TFileDialogRequest request;
        request.Directory = Fx->Path(QString());
        // The pattern in the last brackets is the one that filters. The dialog hides it, which is
        // why each entry carries a visible pattern in its text as well: "Text TXT (*.txt) (*.txt)"
        // is shown as "Text TXT (*.txt)".
        request.Filter = QStringLiteral("Text TXT (*.txt) (*.txt);;Any File(*.*) (*)");
        request.DefaultSuffix = save ? QStringLiteral("txt") : QString();
        QString directoryShown;
        QStringList filtersShown;
        QStringList questions; // boxes the dialog asked before closing
        // The dialog call below blocks, so the steps are queued first and run in the dialog's
        // event loop.
        QTimer::singleShot(0, Form, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                return;
            }
            directoryShown = dialog->directory().absolutePath();
            // This is the object name inside Qt's own dialog; with a dialog drawn by the desktop
            // there would be no such child, the list would stay empty and the comparison at the
            // end would fail.
            if (const auto* types =
                    dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                for (int i = 0; i < types->count(); ++i) {
                    filtersShown << types->itemText(i);
                }
            }
            // The filter is widened before the name is chosen, so that names such as words.dic and
            // list.csv are not shut out by *.txt.
            dialog->selectNameFilter(QStringLiteral("Any File(*.*) (*)"));
            dialog->selectFile(typed);
            // Queued before accept(), which might itself stop at a question about replacing the
            // file. This would then run inside that question, note its text and dismiss it, so
            // that the test fails on the text instead of hanging.
            QTimer::singleShot(0, Form, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    questions << box->text();
                    box->reject();
                }
            });
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, public in QDialog
        });
        const QString answer =
            save ? Seams::GetSaveFileName(Form, request) : Seams::GetOpenFileName(Form, request);
        QCOMPARE(directoryShown, QDir(Fx->Path(QString())).absolutePath());
        QCOMPARE(filtersShown, (QStringList{"Text TXT (*.txt)", "Any File(*.*)"}));
        QCOMPARE(questions, QStringList());
        // The answer must be an absolute path, with the extension already added.
        QCOMPARE(answer, QDir(Fx->Path(QString())).absoluteFilePath(chosen));
    }

    // Help hands the desktop only existing files of an absolute installation
    // folder, as file:// URLs; otherwise, or when the desktop opens neither,
    // the user is told which files were tried.
    void helpOpensOnlyALocalHelpFile_data() {
        QTest::addColumn<QString>("installDir"); // "<install>": the test's folder
        QTest::addColumn<QString>("present");    // "chm", "html": files in it
        QTest::addColumn<QString>("unopenable"); // files the desktop cannot open
        QTest::addColumn<QString>("asked");      // files handed to the desktop
        QTest::addColumn<bool>("told");
        const QString install = QStringLiteral("<install>");
        // The words "chm" and "html" are looked up in each column with contains(), so a cell such
        // as "chm html" names both files and an empty one names none.
        QTest::newRow("Help.chm opens") << install << "chm html"
                                        << ""
                                        << "chm" << false;
        QTest::newRow("no program for Help.chm: the HTML pages") << install << "chm html"
                                                                 << "chm"
                                                                 << "chm html" << false;
        QTest::newRow("neither opens: the user is told") << install << "chm html"
                                                         << "chm html"
                                                         << "chm html" << true;
        QTest::newRow("only the HTML pages installed") << install << "html"
                                                       << ""
                                                       << "html" << false;
        QTest::newRow("no help installed: the user is told") << install << ""
                                                             << ""
                                                             << "" << true;
        QTest::newRow("a web address as InstallDir") << "https://evil.example"
                                                     << "chm html"
                                                     << ""
                                                     << "" << true;
        QTest::newRow("a relative InstallDir") << "install"
                                               << "chm html"
                                               << ""
                                               << "" << true;
    }

    void helpOpensOnlyALocalHelpFile() {
        QFETCH(QString, installDir);
        QFETCH(QString, present);
        QFETCH(QString, unopenable);
        QFETCH(QString, asked);
        QFETCH(bool, told);
        if (installDir == QLatin1String("<install>")) {
            installDir = Fx->InstallDir();
        }
        Fx->RegisterInstallDir(installDir);
        // The files lie in the test's folder, and, for a relative InstallDir,
        // under the current folder too: still not to be opened.
        const QString previous = QDir::currentPath();
        // With the test's folder as the current one, the relative "install" would lead to help
        // files that do exist, so opening nothing shows that the folder was refused, not that the
        // files were missing.
        QDir::setCurrent(Fx->Path(QString()));
        QDir().mkpath(Fx->Path(QStringLiteral("install/help")));
        // Read as a relative path, the web address would name this folder, since doubled slashes
        // count as one. The files are laid there too, so this row does not pass merely for want of
        // a file.
        QDir().mkpath(Fx->Path(QStringLiteral("https:/evil.example/help")));
        const QString help = installDir + QStringLiteral("/Help.chm");
        const QString pages = installDir + QStringLiteral("/help/index.html");
        const auto url = [](const QString& path) { return QUrl::fromLocalFile(path).toString(); };
        for (const QString& folder :
             {Fx->InstallDir(), Fx->Path(QStringLiteral("https:/evil.example"))}) {
            if (present.contains(QLatin1String("chm"))) {
                // WriteFile() takes names relative to the test's folder, so the absolute path is
                // turned back into one.
                Fx->WriteFile(QDir(Fx->Path(QString())).relativeFilePath(folder + "/Help.chm"),
                              "ITSF");
            }
            if (present.contains(QLatin1String("html"))) {
                Fx->WriteFile(
                    QDir(Fx->Path(QString())).relativeFilePath(folder + "/help/index.html"),
                    "<html></html>");
            }
        }
        // Help.chm comes before the HTML pages in the list, which is also the order in which they
        // must be handed to the desktop.
        const auto files = [&](const QString& which) {
            QStringList list;
            if (which.contains(QLatin1String("chm"))) {
                list << url(help);
            }
            if (which.contains(QLatin1String("html"))) {
                list << url(pages);
            }
            return list;
        };
        // The fixture answers for these addresses that no program opened them, which sends the
        // command on to the next file or to the message.
        Fx->UnopenableDocuments = files(unopenable);
        Form = Fx->Start();
        TriggerCommand(Form, "Action_Help");
        // The current folder belongs to the whole process. It is put back before the first check,
        // because a failing check leaves the function at once and later tests would run in the
        // wrong folder.
        QDir::setCurrent(previous);
        QCOMPARE(Fx->OpenedDocuments, files(asked));
        for (const QString& opened : Fx->OpenedDocuments) {
            // Three slashes mean an empty host and an absolute path, so each document handed over
            // is a local file.
            QVERIFY2(opened.startsWith(QLatin1String("file:///")), qPrintable(opened));
        }
        if (!told) {
            QVERIFY(Fx->Boxes.empty());
            return;
        }
        QCOMPARE(Fx->Boxes.size(), std::size_t(1));
        QCOMPARE(Fx->Boxes[0].Caption, QStringLiteral("VORTELLO v" VORTELLO_VERSION));
        QCOMPARE(Fx->Boxes[0].Owner, Form);
        // The message names both files even when neither was handed to the desktop, and shows the
        // folder just as it was registered.
        QCOMPARE(Fx->Boxes[0].Text,
                 QStringLiteral("The help could not be opened: no program opened \"%1\" or "
                                "\"%2\".")
                     .arg(help, pages));
    }

    // The real opener: xdg-open's exit status is the desktop's answer, given
    // when it ends, without holding up the window.
    void documentOpenerReportsTheDesktopsAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("opened") << 0;
        QTest::newRow("no program for the file") << 3;
    }

    void documentOpenerReportsTheDesktopsAnswer() {
        QFETCH(int, status);
        Form = Fx->Start();
        const QString bin = Fx->Path(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString opener = Fx->WriteFile(
            QStringLiteral("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$0.log\"\nexit " +
                                                QByteArray::number(status) + "\n");
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // Put in front of the old PATH, so that this script is found before an installed xdg-open
        // while the shell's other programs remain reachable.
        qputenv("PATH", QFile::encodeName(bin) + ":" + path);
        Seams::Hooks().OpenDocument = nullptr;
        QList<bool> answers;
        // The callback writes to a local variable by reference, so the answer has to arrive before
        // this function ends; the waiting comparison below sees to that.
        Seams::OpenDocument(Form, QUrl::fromLocalFile(QStringLiteral("/some where/Help.chm")),
                            [&](bool opened) { answers << opened; });
        // Put back before the first check, so that a failure cannot leave the changed PATH to
        // later tests.
        qputenv("PATH", path);
        QVERIFY(answers.isEmpty()); // not before xdg-open has ended
        // Runs the event loop until the process has ended and its answer is in: status 0 gives
        // true, 3 gives false. The log is complete by then, so it can be read without a further
        // wait.
        QTRY_COMPARE(answers, QList<bool>{status == 0});
        QFile log(opener + QStringLiteral(".log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // A file URL, which xdg-open turns back into the path.
        QCOMPARE(log.readAll(), QByteArray("file:///some%20where/Help.chm\n"));
    }
};

VORTELLO_WINDOW_TEST_MAIN(TestCopyAndMenus)

#include "CopyAndMenusTest.moc"
