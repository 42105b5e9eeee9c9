#pragma once
// What every window test needs: a throwaway settings store and installation
// folder, the program's units started against them, the main window, and the
// desktop seams answered by the test.

#include "platform/Application.h"
#include "platform/Seams.h"
#include "support/Sandbox.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTableView;
class QToolButton;
class TFormMain;
class TResultsModel;

// A child of the window by its objectName: its controls, menus and actions
// all carry their names. The test run stops when it is missing.
QObject* FindNamed(const QObject* form, const char* name, const QMetaObject& kind);
template <class T> T* Find(const QObject* form, const char* name) {
    return static_cast<T*>(FindNamed(form, name, T::staticMetaObject));
}

// The main window's controls, found by their names.
struct TControls {
    explicit TControls(const QObject* form);
    QMenuBar* ActionMainMenuBar1;
    QMenu* FileMenu;
    QMenu* ViewMenu;
    QMenu* LanguagesMenu;
    QMenu* HelpMenu;
    QAction* Action_SaveList;
    QAction* Action_PrintList;
    QAction* Action_Exit;
    QAction* Action_Help;
    QAction* Action_About;
    QLabel* WordInputLabel;
    QLineEdit* WordInput;
    QTableView* Results;
    QLabel* NumberWords;
    QLabel* StaticText1;
    QLineEdit* EditDicFileName;
    QToolButton* SpeedButton1;
    QLabel* GS; // the Go/Stop picture
    QMenu* PMResults;
    QAction* CopyItem;
    TResultsModel* Model; // the hits behind Results
};

// Chooses a command of the window's menus as the user would: the action
// must exist and be enabled; the command runs from the event loop.
void TriggerCommand(const QObject* form, const char* name);

struct TTestLanguage {
    int ID = 0;
    std::string Name;
    std::map<std::string, std::string> Messages;     // [Messages] key -> text
    std::map<std::string, std::string> Options = {}; // further [LangOptions] lines
};

// Every message key with a text of its own that no built-in text equals.
TTestLanguage FullTestLanguage(int id, const std::string& name);

class TGuiFixture {
  public:
    // Points HOME and the XDG folders into a fresh temporary folder.
    TGuiFixture();
    ~TGuiFixture();

    QString Path(const QString& name) const; // inside the temporary folder
    QString WriteFile(const QString& name, const QByteArray& bytes) const;

    // The installation folder of the test, registered as InstallDir.
    QString InstallDir() const { return Path(QStringLiteral("install")); }
    void RegisterInstallDir(const QString& folder) const;
    void InstallLanguages(const std::vector<TTestLanguage>& languages) const;

    // Starts the units and creates and shows the main window.
    TFormMain* Start();
    // The same with these languages installed in the registered
    // installation folder; the one with ID 1 is applied at start.
    TFormMain* StartWith(const std::vector<TTestLanguage>& languages);
    // Destroys the window and stops the units; also run by the destructor.
    void Stop();

    // The controls of the started window.
    const TControls& Ui() const { return *Controls; }

    // Message boxes the window showed, answered with NextAnswer.
    std::vector<Seams::TMessageBoxRequest> Boxes;
    bool NextAnswer = true;
    // URLs handed to the desktop.
    QList<QUrl> OpenedUrls;
    // Files the desktop was asked to open, as URLs, and those it reports it
    // could not.
    QStringList OpenedDocuments;
    QStringList UnopenableDocuments;

  private:
    TSandbox Root;
    Seams::TScopedHooks Hooks;
    std::unique_ptr<TFormMain> Form;
    std::unique_ptr<TControls> Controls;
    bool Started = false;
};

// What the result list shows, top to bottom.
QStringList ShownResults(const TFormMain& form);

// Sets the dictionary field, types the word and presses Enter.
void SearchWithEnter(TFormMain& form, const QString& dictionary, const QString& word);

// The main() of a window test: the program's own application object (its
// error box included), on the offscreen platform unless another is named.
#define VORTELLO_WINDOW_TEST_MAIN(TestClass)                                                       \
    int main(int argc, char** argv) {                                                              \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        TApplication application(argc, argv);                                                      \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
