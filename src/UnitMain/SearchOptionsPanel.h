#pragma once
// The search options of the main window: blank tiles, length bounds, every
// letter, a pattern, what a letter is (a byte, a character or a tile of a
// game alphabet), case, each word once and phrases. They fill the search options vortello-find
// fills, and are kept in the settings store, each value with its default.

#include "search/SearchOptions.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;

class TSearchOptionsPanel : public QWidget {
    Q_OBJECT
  public:
    explicit TSearchOptionsPanel(QWidget* parent);
    ~TSearchOptionsPanel() override;

    // The values remembered in the settings store; a missing or malformed
    // value gives its default.
    void LoadSettings();
    // Captions from the message table.
    void RefreshLanguage();
    // Stores what was typed in the length and pattern fields and not yet
    // stored. Typing stores at most once a second; a search, hiding the
    // panel and closing the window store at once.
    void StorePending();

    // The search the controls describe (without its word): controls that
    // phrases cannot take are greyed while phrases are chosen, and count
    // for nothing then.
    TSearchOptions Options() const;

    // Chooses the installed alphabet of that name (compared without regard
    // to case) as the user would, remembered for the next start; false, and
    // the choice unchanged, when none has that name.
    bool SelectAlphabet(const QString& name);
    // True once the user chose what a letter is (also in an earlier run):
    // a proposal of the language then leaves the choice alone.
    bool LettersChosen() const { return LettersByUser; }
    // The name of the alphabet chosen; empty while letters are as written.
    QString AlphabetName() const;
    // A line above the options: the dictionary just searched is not UTF-8.
    void ShowNotUtf8Hint(bool shown);
    // Why alphabet files were left out of the choice, once: empty
    // afterwards.
    std::vector<std::string> TakeAlphabetErrors();

  signals:
    // What a letter is changed.
    void LettersChanged();
    // A line came or went: the panel's height changed.
    void HeightChanged();

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void CreateControls();
    void LayOutControls();
    void ConnectControls();
    // A field was typed in: stored within a second.
    void TextEdited(QLineEdit* field);
    void ShowApplicable();
    // Reads the installed alphabets into the choice of letters.
    void ListAlphabetChoices();
    void StoreLetters(int choice) const;

    QLabel* DictionaryHint = nullptr;
    QLabel* BlanksLabel = nullptr;
    QSpinBox* OptionBlanks = nullptr;
    QLabel* MinLettersLabel = nullptr;
    QLineEdit* OptionMinLetters = nullptr;
    QLabel* MaxLettersLabel = nullptr;
    QLineEdit* OptionMaxLetters = nullptr;
    QCheckBox* OptionExact = nullptr;
    QCheckBox* OptionUnique = nullptr;
    QLabel* PatternLabel = nullptr;
    QLineEdit* OptionPattern = nullptr;
    QLabel* PatternHint = nullptr;
    QLabel* LettersLabel = nullptr;
    // Bytes, characters, then the alphabets in their order.
    QComboBox* OptionLetters = nullptr;
    std::vector<std::shared_ptr<const TAlphabet>> Alphabets;
    std::vector<std::string> AlphabetErrors;
    bool LettersByUser = false;
    QCheckBox* OptionIgnoreCase = nullptr;
    QCheckBox* OptionPhrases = nullptr;
    QSpinBox* OptionMaxWords = nullptr;
    QLabel* PhraseWordsLabel = nullptr;
    QTimer* StoreTimer = nullptr;
    // The fields typed in since they were stored.
    std::vector<QLineEdit*> Pending;
};
