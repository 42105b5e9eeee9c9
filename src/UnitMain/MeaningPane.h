#pragma once
// What a hit means: a small window of its own beside the main window (the
// designed window stays as it is), opened from the list's pop-up menu and
// following the selected hit while it is open. The sources of a language
// are opened off the window's thread (a large dictd index takes some
// 100 ms); a lookup then takes a few milliseconds.

#include "search/meanings/Meanings.h"

#include <QString>
#include <QWidget>

#include <future>
#include <memory>
#include <string>

class QTextBrowser;
class QTimer;

class TMeaningPane : public QWidget {
    Q_OBJECT
  public:
    explicit TMeaningPane(QWidget* parent);
    ~TMeaningPane() override;

    // Where the sources are read from (Debian's folders unless set).
    void SetFolders(const TMeaningFolders& folders) { Folders = folders; }
    // Shows the meanings of word, in the language of the dictionary.
    void ShowWord(const QString& word, const std::string& dictionaryPath);
    void RefreshLanguage();
    // What the pane shows, as plain text.
    QString Text() const;

  private:
    void ShowLookup();
    void CheckOpened();

    QTextBrowser* Browser = nullptr;
    QTimer* OpenPoll = nullptr;
    TMeaningFolders Folders;
    QString Word;
    std::string Language;
    std::shared_ptr<const TMeanings> Sources;
    std::future<std::shared_ptr<const TMeanings>> Opening;
};
