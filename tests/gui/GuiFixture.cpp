/*
 * Runs the main window inside a test with its surroundings under the test's control. The fixture
 * writes a registration file, language files and a language list below Root, starts the units,
 * then builds and shows the form; Stop undoes this in reverse order. Message boxes, links and
 * documents go through hooks that record each request in the fixture instead. The free functions
 * find controls by object name, trigger commands, run a search and read back the result rows.
 */
#include "GuiFixture.h"

#include "UnitMain/ResultsModel.h"
#include "UnitMain/UnitMain.h"
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"
#include "search/SearchWords.h"
#include "support/StoreFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Builds each text from the language name and the message key, so a test can tell from a shown
// text which language and message it came from: name "Foo" and key "Bar" give "Foo Bar".
TTestLanguage FullTestLanguage(int id, const std::string& name) {
    TTestLanguage language;
    language.ID = id;
    language.Name = name;
    for (int m = 0; m < msgCount; ++m) {
        const std::string key = MessageEntries[m].Key;
        // This message is stored as two numbered halves, and nothing is stored under its own table
        // key.
        if (m == msgOtherNameForDicFile) {
            language.Messages["OtherNameForDicFile1"] = name + " no such file";
            language.Messages["OtherNameForDicFile2"] = name + " choose another";
        } else {
            language.Messages[key] = name + " " + key;
        }
    }
    return language;
}

TGuiFixture::TGuiFixture() {
    for (const char* folder : {"config", "install"}) {
        QDir().mkpath(Path(QString::fromLatin1(folder)));
    }
    // The hooks write into this object. NextAnswer is read when a box is requested, so a test must
    // set it before the action that opens the box.
    Seams::Hooks().MessageBox = [this](const Seams::TMessageBoxRequest& box) {
        Boxes.push_back(box);
        return NextAnswer;
    };
    Seams::Hooks().OpenUrl = [this](const QUrl& url) { OpenedUrls.append(url); };
    Seams::Hooks().OpenDocument = [this](const QUrl& file) {
        // Refused documents are recorded too; only the return value tells the caller that opening
        // failed.
        OpenedDocuments.append(file.toString());
        return !UnopenableDocuments.contains(file.toString());
    };
}

TGuiFixture::~TGuiFixture() {
    Stop();
}

QString TGuiFixture::Path(const QString& name) const {
    return QFile::decodeName(QByteArray::fromStdString(Root.Path())) + QLatin1Char('/') + name;
}

QString TGuiFixture::WriteFile(const QString& name, const QByteArray& bytes) const {
    const QString path = Path(name);
    QFile file(path);
    // A short write counts as a failure too. Parent folders are not created here, so they must
    // exist before the call.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write the test file %s", qPrintable(path));
    }
    return path;
}

void TGuiFixture::RegisterInstallDir(const QString& folder) const {
    QDir().mkpath(Path(QStringLiteral("config/Zembrava")));
    WriteFile(QStringLiteral("config/Zembrava/VORTELLO.reg"),
              QByteArray::fromStdString(StoreFileText(
                  "\"InstallDir\"=\"" + QFile::encodeName(folder).toStdString() + "\"\n")));
}

// Files are named by ID: ID 7 is written to lang7.ini and listed as "x=lang7.ini". IDs must
// therefore differ, or the later language overwrites the earlier file.
void TGuiFixture::InstallLanguages(const std::vector<TTestLanguage>& languages) const {
    QByteArray list = "[Languages]\n";
    for (const TTestLanguage& language : languages) {
        const QByteArray file = "lang" + QByteArray::number(language.ID) + ".ini";
        list += "x=" + file + "\n";
        QByteArray text = "[LangOptions]\nLanguageID=" + QByteArray::number(language.ID) +
                          "\nLanguageName=" + QByteArray::fromStdString(language.Name) + "\n";
        for (const auto& [key, value] : language.Options) {
            text += QByteArray::fromStdString(key) + "=" + QByteArray::fromStdString(value) + "\n";
        }
        text += "[Messages]\n";
        for (const auto& [key, value] : language.Messages) {
            text += QByteArray::fromStdString(key) + "=" + QByteArray::fromStdString(value) + "\n";
        }
        WriteFile(QStringLiteral("install/") + QString::fromLatin1(file), text);
    }
    WriteFile(QStringLiteral("install/LangSettings.ini"), list);
}

TFormMain* TGuiFixture::Start() {
    Unit_ConstsAndStrings_Start();
    Unit_TLanguageEngine_Start();
    // Set before the form is built, so that Stop still shuts the units down if building the form
    // throws.
    Started = true;
    Form = std::make_unique<TFormMain>();
    Controls = std::make_unique<TControls>(Form.get());
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get())) {
        // A window that is not exposed only causes a warning, and the test goes on.
        qWarning("the main window was not exposed");
    }
    return Form.get();
}

TFormMain* TGuiFixture::StartWith(const std::vector<TTestLanguage>& languages) {
    RegisterInstallDir(InstallDir());
    InstallLanguages(languages);
    return Start();
}

void TGuiFixture::Stop() {
    // Controls holds pointers to the form's children, so it goes before the form, and the form
    // goes before the units. Clearing Started makes a second call harmless, such as the
    // destructor's after an explicit Stop.
    Controls.reset();
    Form.reset();
    if (Started) {
        Started = false;
        UnitMain_Stop();
        Unit_TLanguageEngine_Stop();
        Unit_ConstsAndStrings_Stop();
    }
}

// Searches all descendants and returns the first with this name that is of the given kind or
// derived from it, so a same-named object of another type is passed over. It never returns null: a
// miss ends the test program.
QObject* FindNamed(const QObject* form, const char* name, const QMetaObject& kind) {
    const QList<QObject*> named = form->findChildren<QObject*>(QString::fromLatin1(name));
    for (QObject* child : named) {
        if (kind.cast(child)) {
            return child;
        }
    }
    qFatal("the window has no %s named %s", kind.className(), name);
}

// Model is read through Results, so Results must stay declared before Model in the class, because
// members are initialised in declaration order.
TControls::TControls(const QObject* form)
    : ActionMainMenuBar1(Find<QMenuBar>(form, "ActionMainMenuBar1")),
      FileMenu(Find<QMenu>(form, "FileMenu")), ViewMenu(Find<QMenu>(form, "ViewMenu")),
      LanguagesMenu(Find<QMenu>(form, "LanguagesMenu")), HelpMenu(Find<QMenu>(form, "HelpMenu")),
      Action_SaveList(Find<QAction>(form, "Action_SaveList")),
      Action_PrintList(Find<QAction>(form, "Action_PrintList")),
      Action_Exit(Find<QAction>(form, "Action_Exit")),
      Action_Help(Find<QAction>(form, "Action_Help")),
      Action_About(Find<QAction>(form, "Action_About")),
      WordInputLabel(Find<QLabel>(form, "WordInputLabel")),
      WordInput(Find<QLineEdit>(form, "WordInput")), Results(Find<QTableView>(form, "Results")),
      NumberWords(Find<QLabel>(form, "NumberWords")),
      StaticText1(Find<QLabel>(form, "StaticText1")),
      EditDicFileName(Find<QLineEdit>(form, "EditDicFileName")),
      SpeedButton1(Find<QToolButton>(form, "SpeedButton1")), GS(Find<QLabel>(form, "GS")),
      PMResults(Find<QMenu>(form, "PMResults")), CopyItem(Find<QAction>(form, "CopyItem")),
      Model(qobject_cast<TResultsModel*>(Results->model())) {
    if (!Model) {
        qFatal("the result list shows no TResultsModel");
    }
}

void TriggerCommand(const QObject* form, const char* name) {
    auto* action = form->findChild<QAction*>(QString::fromLatin1(name));
    QVERIFY2(action, name);
    // Triggering a disabled action does nothing, so this is checked first. A failed check returns
    // from this function only; the calling test continues unless it checks for the failure itself.
    QVERIFY2(action->isEnabled(), name);
    // As from a menu: the command runs from the event loop.
    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    QCoreApplication::processEvents();
}

QStringList ShownResults(const TFormMain& form) {
    QStringList shown;
    // Reads the model, not the painted view, so rows scrolled out of sight are included.
    const QAbstractItemModel* model = Find<QTableView>(&form, "Results")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        shown << model->data(model->index(row, 0)).toString();
    }
    return shown;
}

void SearchWithEnter(TFormMain& form, const QString& dictionary, const QString& word) {
    const TControls ui(&form);
    ui.EditDicFileName->setText(dictionary);
    // keyClicks adds to the text already there: with "ab" left over, typing "cat" would give
    // "abcat". The word is typed key by key so that the field's editing signals fire as they do
    // for a user.
    ui.WordInput->clear();
    QTest::keyClicks(ui.WordInput, word);
    QTest::keyClick(ui.WordInput, Qt::Key_Return);
}
