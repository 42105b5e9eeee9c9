#pragma once
// What every window test needs: a throwaway settings store and installation
// folder, the program's units started against them, the main window, and the
// desktop seams answered by the test.

#include "platform/Seams.h"
#include "support/Sandbox.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

class TFormMain;

struct TTestLanguage {
    int ID = 0;
    std::string Name;
    std::map<std::string, std::string> Messages; // [Messages] key -> text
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

    // Message boxes the window showed, answered with NextAnswer.
    std::vector<Seams::TMessageBoxRequest> Boxes;
    bool NextAnswer = true;
    // URLs handed to the desktop.
    QList<QUrl> OpenedUrls;
    // Files the desktop was asked to open, and those it reports it could not.
    QStringList OpenedDocuments;
    QStringList UnopenableDocuments;

  private:
    TSandbox Root;
    Seams::TScopedHooks Hooks;
    std::unique_ptr<TFormMain> Form;
    bool Started = false;
};

// What the result list shows, top to bottom.
QStringList ShownResults(const TFormMain& form);

// Sets the dictionary field, types the word and presses Enter.
void SearchWithEnter(TFormMain& form, const QString& dictionary, const QString& word);
