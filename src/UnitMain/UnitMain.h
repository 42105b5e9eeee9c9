#pragma once
// The main window: word field, result list, dictionary path, the Go/Stop
// picture and the menus. The dictionary scan runs on this window's thread and
// talks to it through TSearchHost.

#include "UnitMain/ScanPacing.h"
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "platform/Image.h"
#include "search/SearchWords.h"

#include <QLabel>
#include <QLocale>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTableView;
class QToolButton;
class QTranslator;
class TDictionaryMenuFiller;
class TResultsModel;
class TSearchOptionsPanel;
class TMeaningPane;

// The folder of the program's executable, with a final separator.
extern std::string AppDir;
// The dictionary the next scan reads.
extern std::string DictFileName;

class TFormMain : public QWidget, public TSearchHost {
    Q_OBJECT
  public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // True while a dictionary scan runs inside a handler of this window.
    bool ScanRunning() const { return Pacing.Running(); }
    // True from a click on Search until the search ends or Stop is clicked.
    bool Searching() const { return SearchRequested; }
    // How a search with options splits a large dictionary; tests set the
    // workers and the share size to split small ones.
    void SetSearchSplit(const TSearchSplit& split) { Split = split; }
    // The shares of the dictionary the last word search scanned on threads
    // (0 when it ran on this thread alone).
    std::uint64_t LastSearchShares() const { return LastDone.Shares; }

    // Picks the game alphabet of that name in the search options, as the
    // interface's language proposes it; does nothing when the options offer
    // no such choice or the user chose what a letter is.
    void ProposeAlphabet(const std::string& name);

    // TSearchHost
    std::string ReadSourceWord() override;
    void ClearResults() override;
    void AddResult(std::string_view word) override;
    void AddResults(std::string_view lines) override;
    void ShowWordCount(std::int64_t n) override;
    bool ProcessMessages() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private slots:
    void GSClick();
    void WordInputKeyDown(int key);
    bool EditDicFileNameExit();
    void SpeedButton1Click();
    void mmFileSaveClick();
    void mmPrintListClick();
    void mmFileExitClick();
    void CopyItemClick();
    void FindWordsItemClick();
    // What does it mean?: the meanings of the row the menu was opened on
    // (else the selected one) in a small window that then follows the
    // selection.
    void MeaningItemClick();
    void ShowSelectedMeaning();
    void ActionMainMenuBar1Popup();
    void SetLanguagesClick(QAction* sender);
    void Help1Click();
    void mmAboutClick();

  private:
    void FormCreate();
    void RefreshLanguage();
    // Shows, once, which language files could not be read and why the
    // language choice could not be stored.
    void TellStoreNotice();
    void LoadQtTexts();
    // The count line's locale and singular texts from the language file.
    void LoadCountTexts();
    void CreateMenuBar();
    void CreateSearchArea();
    void CreateDictionaryArea();
    void CreateResultsPopup();

    // The search options (UnitMain_SearchOptions.cpp): shown or hidden with
    // View > Search options, the window growing to hold them; while shown,
    // every search runs with them and the list is a table.
    void CreateSearchOptions();
    void ShowSearchOptions(bool shown);
    // Places the controls for the window's size: at the designed size the
    // designed places; a window grown with the options shown gives the
    // list the room, the right column keeping to the right edge.
    void LayOutControls();
    // Keeps the size of the window with the options shown for the next
    // start.
    void StoreOptionsSize();
    bool OptionsShown() const;
    // False, after telling the user why, when the options cannot search.
    bool OptionsAccepted();
    void SearchWithOptions();
    // After a search that took letters as characters or tiles: says once
    // per dictionary, under the count, when the dictionary is not UTF-8.
    void HintAtEncoding(const TSearchOptions& options);
    // The window's smallest size while the options are shown, the window
    // grown to it where smaller.
    void FitOptions();
    void ShowResultsTable();
    // Tells the user, once, which alphabet files were left out and why.
    void TellAlphabetErrors();
    // An information box over the window, under the program's title.
    void Inform(const QString& text);
    void ResultsHeaderClick(int section);
    // The dictionaries (UnitMain_Dictionaries.cpp): the one the interface's
    // language proposes, until the user chooses another (by typing a path,
    // with "..." or from File > Dictionaries); the last searched and the
    // last chosen ones are kept in the settings store.
    void CreateDictionariesMenu();
    void DictionariesMenuPopup();
    void AddShippedDictionaries(TDictionaryMenuFiller& fill) const;
    // At creation: the remembered choice of the user, else the proposal.
    void LoadDictionaryChoice();
    // The language's dictionary (and, with the options shown, its alphabet),
    // unless the user has chosen a dictionary.
    void ProposeDictionary();
    bool UserChoseDictionary() const;
    // The user chose path: it stays through changes of language and joins
    // the last chosen.
    void DictionaryChosen(const QString& path);
    // The path field was accepted with path; a typed change is a choice.
    void DictionaryTyped(const QString& path);
    void ChooseDictionary(const QString& path);
    // Remembers the dictionary of the scan that starts, for the next start.
    void RememberSearchedDictionary();
    // Where "..." opens: the current dictionary's folder.
    QString ChooserFolder() const;
    // Go picture and usable fields, or Stop picture and the fields greyed.
    void ShowLook(bool searching);
    void ShowPath(const QString& path);
    void PublishResults(bool force);
    void SetScanPainting(bool enabled);
    void ShowCountLine(std::int64_t n);
    // The word of the selected row, or nothing when no row is selected.
    std::optional<QString> SelectedWord() const;
    // Runs the scan of the dictionary; afterwards shows every hit found and
    // carries out an end of the program asked for during the scan, also when
    // the scan fails.
    void RunScan();
    // Runs a search if one is requested and may run; else takes the idle look.
    void GoProcess();

    // Controls, named as the user sees them; each has its name as objectName.
    QMenuBar* ActionMainMenuBar1 = nullptr;
    QMenu* FileMenu = nullptr;
    QMenu* ViewMenu = nullptr;
    QMenu* LanguagesMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* Action_SaveList = nullptr;
    QAction* Action_PrintList = nullptr;
    QAction* Action_Exit = nullptr;
    QAction* Action_Help = nullptr;
    QAction* Action_About = nullptr;
    QLabel* WordInputLabel = nullptr;
    QLineEdit* WordInput = nullptr;
    QTableView* Results = nullptr;
    QLabel* NumberWords = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* EditDicFileName = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    TImage* GS = nullptr;
    QMenu* PMResults = nullptr;
    QAction* CopyItem = nullptr;
    QAction* FindWordsItem = nullptr;
    QAction* MeaningItem = nullptr;
    TMeaningPane* MeaningPane = nullptr;
    QAction* Action_SearchOptions = nullptr;
    QMenu* DictionariesMenu = nullptr;
    TSearchOptionsPanel* SearchOptionsPanel = nullptr;

    // The save-file and open-file dialogs, shown through Seams.
    struct TFileDialog {
        QString Directory;
        QString Filter;
        QString DefaultSuffix;
    };
    TFileDialog SDResults;
    TFileDialog ODDic;

    // The hits behind Results.
    TResultsModel* Model = nullptr;
    QActionGroup* LanguageGroup = nullptr;
    // Qt's own texts in the interface's language, while it has them.
    QTranslator* QtTexts = nullptr;
    TScanPacing Pacing;
    bool Centred = false;
    // The search running lists phrases.
    bool PhraseScan = false;
    // Search was clicked and neither Stop nor the search's end came since.
    bool SearchRequested = false;
    TSearchSplit Split;
    TSearchDone LastDone;
    // The table's order: 0 by word, 1 by letters, 2 by score (with an
    // alphabet; by word without one).
    int SortColumn = 0;
    // The controls' designed places, which LayOutControls moves and grows.
    struct TPlace {
        QWidget* Control;
        QRect Designed;
        bool Grows;   // wider with the window (and the list taller)
        bool Follows; // to the right with the window's right edge
    };
    std::vector<TPlace> Places;
    // A size to store once the user has stopped resizing.
    QTimer* StoreSizeTimer = nullptr;
    // The dictionaries already hinted at as not UTF-8.
    std::vector<std::string> NotUtf8Told;
    // The table's order reversed, by a second click on its column.
    bool SortReversed = false;
    // The search that filled the list, its word included: the table's
    // letters and scores count as it did. None before the first search.
    std::optional<TSearchOptions> ListedSearch;
    // The dictionary in the path field is the user's choice, not the
    // language's proposal.
    bool DictionaryByUser = false;
    // The count line's number takes this locale's digit grouping (none
    // without a Locale in the language file); the singular halves are the
    // language file's, where it gives them.
    QLocale CountLocale = QLocale::c();
    std::optional<std::string> CountSingular[smsgCount];
    // The row the list's pop-up menu was opened on, while it is open.
    QPersistentModelIndex PopupRow;
};

// The program's main window, between its creation and destruction.
extern TFormMain* FormMain;

// Unit stop: releases DictFileName and AppDir.
void UnitMain_Stop();
