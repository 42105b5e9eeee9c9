/*
 * Shows the search options as a column of controls, keeps them in step with the settings store,
 * and turns their state into a TSearchOptions for a search. LoadSettings fills the controls with
 * their signals blocked; after that each change of a control goes to the store, typed text by way
 * of the Pending list and StoreTimer. Options reads the controls themselves, not the store, so
 * text still waiting to be stored already counts. The letters box holds two fixed entries followed
 * by the alphabets, and its index is what links an entry to Alphabets. Captions stay empty until
 * RefreshLanguage, and alphabets are absent until LoadSettings.
 */
#include "UnitMain/SearchOptionsPanel.h"

#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_Data/Unit_Alphabets.h"
#include "Unit_SysUtils/Unit_Settings.h"
#include "Unit_SysUtils/Unit_SysUtils.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"
#include "platform/Application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

namespace {

// The spin box takes its range from TSearchOptions and the stored value its bound from Settings;
// the build stops if the two part.
static_assert(Settings::OptionBlanks.Highest == int(TSearchOptions::MaxBlanks));

// How often typing in a field rewrites the store at most.
constexpr std::chrono::milliseconds TypingStoreInterval{1000};
// The entries of the choice of letters before the alphabets.
constexpr int BytesChoice = 0;
constexpr int CharsChoice = 1;
// These are indexes into OptionLetters, so entry 2 is Alphabets[0] and entry 4 is Alphabets[2].
// Another fixed entry needs this number raised and one more placeholder in CreateControls.
constexpr int FirstAlphabetChoice = 2;

QString Text(TAddedMessage message) {
    return DisplayText(Msg(message));
}

// A length bound as the field shows it: empty for none.
QString BoundText(int letters) {
    // No bound is stored as 0, so 0 gives an empty field and 7 gives "7". StorePending goes the
    // other way with value_or(0).
    return letters > 0 ? QString::number(letters) : QString();
}

// Empty text fails toInt and means no bound. The check for zero and below stays needed because a
// validator restrains typing only, not setText; it also keeps the cast to an unsigned type from
// wrapping.
std::optional<std::size_t> Bound(const QLineEdit* field) {
    bool ok = false;
    const int letters = field->text().toInt(&ok);
    if (!ok || letters <= 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(letters);
}

// The folder of the language files, where the alphabets lie beside them.
std::string AlphabetDir() {
    // The engine is looked up at each call, since it may not exist; the install folder then stands
    // in. The slash is added here, so callers pass the result on as it is.
    return (LanguageEngine ? LanguageEngine->BaseDir : GetInstallDir()) + "/";
}

} // namespace

// CreateControls must come first, as the other steps use the pointers it sets. Connecting after
// the controls have their first values keeps those from being written to the store, and
// ShowApplicable is called by hand because no signal has announced them.
TSearchOptionsPanel::TSearchOptionsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SearchOptionsPanel"));
    StoreTimer = new QTimer(this);
    StoreTimer->setSingleShot(true);
    StoreTimer->setInterval(TypingStoreInterval);
    connect(StoreTimer, &QTimer::timeout, this, &TSearchOptionsPanel::StorePending);
    CreateControls();
    LayOutControls();
    ConnectControls();
    ShowApplicable();
}

// The child widgets are deleted later, by the QWidget destructor, so the fields can still be read
// here.
TSearchOptionsPanel::~TSearchOptionsPanel() {
    StorePending();
}

void TSearchOptionsPanel::hideEvent(QHideEvent* event) {
    StorePending();
    QWidget::hideEvent(event);
}

// The timer is not restarted by each key: a long run of typing stores once
// a second, not only at its end.
void TSearchOptionsPanel::TextEdited(QLineEdit* field) {
    // Only the field is noted, once, and not its text: the text is read when it is stored, so the
    // latest wins.
    if (std::find(Pending.begin(), Pending.end(), field) == Pending.end()) {
        Pending.push_back(field);
    }
    // Keys at 0, 300 and 900 ms lead to one store at about 1000 ms; the next key after that starts
    // a new wait.
    if (!StoreTimer->isActive()) {
        StoreTimer->start();
    }
}

// Runs from the timer, and early when the panel is hidden or destroyed. Stopping the timer spares
// a second run after an early one; with nothing pending, nothing is written.
void TSearchOptionsPanel::StorePending() {
    StoreTimer->stop();
    // The list is emptied before the first write, so a field edited from then on is noted afresh.
    for (QLineEdit* field : std::exchange(Pending, {})) {
        if (field == OptionPattern) {
            WriteSettingText(Settings::OptionPattern, field->text().toLocal8Bit().toStdString());
        } else {
            // Three fields reach TextEdited, so one that is neither the pattern nor the minimum is
            // the maximum. A further field needs its own branch here, or it would overwrite that
            // setting.
            WriteSetting(field == OptionMinLetters ? Settings::OptionMinLetters
                                                   : Settings::OptionMaxLetters,
                         int(Bound(field).value_or(0)));
        }
    }
}

void TSearchOptionsPanel::CreateControls() {
    auto label = [this](const char* name) {
        auto* caption = new QLabel(this);
        caption->setObjectName(QString::fromLatin1(name));
        // Captions come from the language texts; as plain text, a "<" in one is shown and not
        // taken for markup.
        caption->setTextFormat(Qt::PlainText);
        return caption;
    };
    auto check = [this](const char* name) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    auto number = [this](const char* name) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        // Allows 1 to 999999 without leading zeros, which fits an int. The field can still be
        // emptied, as empty text counts as unfinished input and not as wrong.
        field->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[1-9][0-9]{0,5}")), field));
        field->setFixedWidth(48);
        return field;
    };
    DictionaryHint = label("DictionaryHint");
    // Hidden explicitly, so that isVisibleTo in ShowNotUtf8Hint reports false until the hint is
    // first asked for.
    DictionaryHint->hide();
    BlanksLabel = label("BlanksLabel");
    OptionBlanks = new QSpinBox(this);
    OptionBlanks->setObjectName(QStringLiteral("OptionBlanks"));
    OptionBlanks->setRange(0, int(TSearchOptions::MaxBlanks));
    BlanksLabel->setBuddy(OptionBlanks);
    MinLettersLabel = label("MinLettersLabel");
    OptionMinLetters = number("OptionMinLetters");
    MinLettersLabel->setBuddy(OptionMinLetters);
    MaxLettersLabel = label("MaxLettersLabel");
    OptionMaxLetters = number("OptionMaxLetters");
    MaxLettersLabel->setBuddy(OptionMaxLetters);
    OptionExact = check("OptionExact");
    OptionUnique = check("OptionUnique");
    PatternLabel = label("PatternLabel");
    OptionPattern = new QLineEdit(this);
    OptionPattern->setObjectName(QStringLiteral("OptionPattern"));
    PatternLabel->setBuddy(OptionPattern);
    PatternHint = label("PatternHint");
    LettersLabel = label("LettersLabel");
    OptionLetters = new QComboBox(this);
    OptionLetters->setObjectName(QStringLiteral("OptionLetters"));
    OptionLetters->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Placeholders for BytesChoice and CharsChoice: RefreshLanguage fills in their captions by
    // index, and ListAlphabetChoices never removes them.
    OptionLetters->addItem(QString());
    OptionLetters->addItem(QString());
    LettersLabel->setBuddy(OptionLetters);
    OptionIgnoreCase = check("OptionIgnoreCase");
    OptionPhrases = check("OptionPhrases");
    OptionMaxWords = new QSpinBox(this);
    OptionMaxWords->setObjectName(QStringLiteral("OptionMaxWords"));
    OptionMaxWords->setRange(Settings::OptionMaxWords.Lowest, Settings::OptionMaxWords.Highest);
    PhraseWordsLabel = label("PhraseWordsLabel");
}

void TSearchOptionsPanel::LayOutControls() {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(8, 0, 6, 6);
    rows->setSpacing(4);
    auto row = [rows](std::initializer_list<QWidget*> widgets, bool stretch = true) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        for (QWidget* widget : widgets) {
            line->addWidget(widget);
        }
        if (stretch) {
            line->addStretch(1);
        }
        rows->addLayout(line);
    };
    // A hidden widget takes no room in the layout, so showing the hint changes the height the
    // panel needs; hence HeightChanged.
    rows->addWidget(DictionaryHint);
    row({BlanksLabel, OptionBlanks, MinLettersLabel, OptionMinLetters, MaxLettersLabel,
         OptionMaxLetters});
    row({OptionExact, OptionUnique});
    // Without the stretch at the end the pattern field takes the rest of the width.
    row({PatternLabel, OptionPattern}, false);
    row({PatternHint});
    row({LettersLabel, OptionLetters, OptionIgnoreCase});
    row({OptionPhrases, OptionMaxWords, PhraseWordsLabel});
}

// Each control stores its value as it changes; typed text waits a while.
void TSearchOptionsPanel::ConnectControls() {
    connect(OptionBlanks, &QSpinBox::valueChanged, this,
            [](int value) { WriteSetting(Settings::OptionBlanks, value); });
    for (QLineEdit* field : {OptionMinLetters, OptionMaxLetters, OptionPattern}) {
        // textChanged also fires for setText, so text set by the program is stored too, unless
        // signals are blocked.
        connect(field, &QLineEdit::textChanged, this, [this, field] { TextEdited(field); });
    }
    connect(OptionMaxWords, &QSpinBox::valueChanged, this,
            [](int value) { WriteSetting(Settings::OptionMaxWords, value); });
    const std::pair<QCheckBox*, const TSetting*> checks[] = {
        {OptionExact, &Settings::OptionExact},
        {OptionUnique, &Settings::OptionUnique},
        {OptionIgnoreCase, &Settings::OptionIgnoreCase},
        {OptionPhrases, &Settings::OptionPhrases},
    };
    for (const auto& [box, stored] : checks) {
        // The pointer is copied into the lambda: the array it comes from is gone when
        // ConnectControls returns, while the setting it points to remains.
        connect(box, &QCheckBox::toggled, this,
                [stored = stored](bool on) { WriteSetting(*stored, on ? 1 : 0); });
    }
    connect(OptionPhrases, &QCheckBox::toggled, this, &TSearchOptionsPanel::ShowApplicable);
    // activated fires only for a choice made by the user, whereas currentIndexChanged below also
    // fires when SelectAlphabet moves the index. That is how LettersByUser tells the two apart.
    connect(OptionLetters, &QComboBox::activated, this, [this] {
        LettersByUser = true;
        WriteSetting(Settings::OptionLettersChosen, 1);
    });
    // The store and the enabled states are brought up to date first, so whoever handles
    // LettersChanged finds both current.
    connect(OptionLetters, &QComboBox::currentIndexChanged, this, [this](int choice) {
        StoreLetters(choice);
        ShowApplicable();
        emit LettersChanged();
    });
}

// LoadSettings calls this with the signals of OptionLetters blocked. Otherwise removing the
// current entry would move the index and store a choice nobody made.
void TSearchOptionsPanel::ListAlphabetChoices() {
    TAlphabetList list;
    try {
        list = ListAlphabets(AlphabetDir());
    } catch (const std::exception& e) {
        // LangSettings.ini itself cannot be read: no alphabets, and why.
        list.Errors.emplace_back(e.what());
    }
    Alphabets.clear();
    while (OptionLetters->count() > FirstAlphabetChoice) {
        OptionLetters->removeItem(OptionLetters->count() - 1);
    }
    // Alphabets and the entries grow together and must keep the same order, since Options finds
    // the alphabet by the entry's index.
    for (const TAlphabetDefinition& definition : list.Alphabets) {
        Alphabets.push_back(std::make_shared<const TAlphabet>(definition));
        OptionLetters->addItem(QString::fromStdString(definition.Name));
    }
    AlphabetErrors = std::move(list.Errors);
}

// Letters as written keep their own value, so that leaving an alphabet
// returns to them.
void TSearchOptionsPanel::StoreLetters(int choice) const {
    if (choice >= FirstAlphabetChoice) {
        // The name is stored and not the index, so the choice survives a change in the order or
        // number of alphabets. OptionChars is left alone.
        WriteSettingText(Settings::OptionAlphabet, OptionLetters->itemText(choice).toStdString());
        return;
    }
    WriteSetting(Settings::OptionChars, choice == CharsChoice ? 1 : 0);
    // An empty name tells LoadSettings that no alphabet is chosen.
    WriteSettingText(Settings::OptionAlphabet, std::string());
}

// Ignores case, takes the first match and skips the two fixed entries. Without a match the choice
// stays as it was. Unless signals are blocked, a changed index is stored and announced like a
// choice by the user.
bool TSearchOptionsPanel::SelectAlphabet(const QString& name) {
    for (int choice = FirstAlphabetChoice; choice < OptionLetters->count(); ++choice) {
        if (OptionLetters->itemText(choice).compare(name, Qt::CaseInsensitive) == 0) {
            OptionLetters->setCurrentIndex(choice);
            return true;
        }
    }
    return false;
}

QString TSearchOptionsPanel::AlphabetName() const {
    return OptionLetters->currentIndex() >= FirstAlphabetChoice ? OptionLetters->currentText()
                                                                : QString();
}

void TSearchOptionsPanel::ShowNotUtf8Hint(bool shown) {
    // isVisible would be false whenever the panel itself is hidden; isVisibleTo compares the
    // hint's own state, so HeightChanged is emitted only for a real change.
    if (DictionaryHint->isVisibleTo(this) != shown) {
        DictionaryHint->setVisible(shown);
        emit HeightChanged();
    }
}

// Hands the messages over once; a second call gets none until the alphabets are listed again.
std::vector<std::string> TSearchOptionsPanel::TakeAlphabetErrors() {
    return std::exchange(AlphabetErrors, {});
}

void TSearchOptionsPanel::LoadSettings() {
    // Blocked until the function returns, so loading writes nothing back. It also means that
    // LettersChanged is not emitted and that ShowApplicable has to be called at the end.
    const QSignalBlocker blanks(OptionBlanks), min(OptionMinLetters), max(OptionMaxLetters),
        exact(OptionExact), unique(OptionUnique), pattern(OptionPattern), letters(OptionLetters),
        ignoreCase(OptionIgnoreCase), phrases(OptionPhrases), maxWords(OptionMaxWords);
    ListAlphabetChoices();
    // The default depends on the locale at run time, so it is set in a copy.
    TSetting chars = Settings::OptionChars;
    chars.Default = LocaleLetterMode() == TLetterMode::Chars ? 1 : 0;
    // The plain choice is set first and the alphabet over it: if the stored name is no longer
    // listed, the plain choice remains, and the name stays in the store.
    OptionLetters->setCurrentIndex(ReadSetting(chars) != 0 ? CharsChoice : BytesChoice);
    const std::string alphabet = ReadSettingText(Settings::OptionAlphabet);
    if (!alphabet.empty()) {
        SelectAlphabet(QString::fromStdString(alphabet));
    }
    LettersByUser = ReadSetting(Settings::OptionLettersChosen) != 0;
    OptionBlanks->setValue(ReadSetting(Settings::OptionBlanks));
    OptionMinLetters->setText(BoundText(ReadSetting(Settings::OptionMinLetters)));
    OptionMaxLetters->setText(BoundText(ReadSetting(Settings::OptionMaxLetters)));
    OptionExact->setChecked(ReadSetting(Settings::OptionExact) != 0);
    OptionUnique->setChecked(ReadSetting(Settings::OptionUnique) != 0);
    OptionIgnoreCase->setChecked(ReadSetting(Settings::OptionIgnoreCase) != 0);
    OptionPhrases->setChecked(ReadSetting(Settings::OptionPhrases) != 0);
    OptionMaxWords->setValue(ReadSetting(Settings::OptionMaxWords));
    OptionPattern->setText(QString::fromLocal8Bit(ReadSettingText(Settings::OptionPattern)));
    ShowApplicable();
}

void TSearchOptionsPanel::RefreshLanguage() {
    DictionaryHint->setText(Text(amsgNotUtf8Hint));
    BlanksLabel->setText(Text(amsgBlanksCaption));
    MinLettersLabel->setText(Text(amsgMinLettersCaption));
    MaxLettersLabel->setText(Text(amsgMaxLettersCaption));
    OptionExact->setText(Text(amsgExactCaption));
    OptionUnique->setText(Text(amsgUniqueCaption));
    PatternLabel->setText(Text(amsgPatternCaption));
    PatternHint->setText(Text(amsgPatternHint));
    OptionPattern->setToolTip(Text(amsgPatternHint));
    LettersLabel->setText(Text(amsgLettersCaption));
    // Changing an entry's text leaves the index alone, so nothing is stored. The alphabets keep
    // the names from their definitions.
    OptionLetters->setItemText(BytesChoice, Text(amsgBytesChoice));
    OptionLetters->setItemText(CharsChoice, Text(amsgCharsChoice));
    OptionIgnoreCase->setText(Text(amsgIgnoreCaseCaption));
    OptionPhrases->setText(Text(amsgPhrasesCaption));
    PhraseWordsLabel->setText(Text(amsgPhraseWordsCaption));
    // The count stands between the two captions, which name it together.
    OptionMaxWords->setAccessibleName(Text(amsgPhrasesCaption) + QLatin1Char(' ') +
                                      Text(amsgPhraseWordsCaption));
}

// Phrases take neither blanks, a pattern nor every letter (the finder refuses
// them together), and every phrase is listed once anyway. An alphabet folds
// case itself.
void TSearchOptionsPanel::ShowApplicable() {
    OptionIgnoreCase->setEnabled(OptionLetters->currentIndex() < FirstAlphabetChoice);
    const bool phrases = OptionPhrases->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{BlanksLabel, OptionBlanks, OptionExact, OptionUnique,
                                         PatternLabel, OptionPattern, PatternHint}) {
        // Disabled controls keep their values, which return when phrases are switched off; Options
        // therefore has to leave them out itself.
        control->setEnabled(!phrases);
    }
    OptionMaxWords->setEnabled(phrases);
    PhraseWordsLabel->setEnabled(phrases);
}

TSearchOptions TSearchOptionsPanel::Options() const {
    TSearchOptions options;
    const int letters = OptionLetters->currentIndex();
    if (letters >= FirstAlphabetChoice) {
        // Entry 3 gives Alphabets[1]. Letters and IgnoreCase keep their initial values in this
        // case.
        options.Alphabet = Alphabets[static_cast<std::size_t>(letters - FirstAlphabetChoice)];
    } else {
        options.Letters = letters == CharsChoice ? TLetterMode::Chars : TLetterMode::Bytes;
        options.IgnoreCase = OptionIgnoreCase->isChecked();
    }
    // Set before the phrase branch, as the length bounds apply to words and phrases alike.
    options.MinLetters = Bound(OptionMinLetters);
    options.MaxLetters = Bound(OptionMaxLetters);
    if (OptionPhrases->isChecked()) {
        options.Phrases = true;
        options.MaxWords = static_cast<std::size_t>(OptionMaxWords->value());
        // Returning here keeps the values of the disabled controls out: with 2 blanks set and
        // phrases ticked, Blanks stays at its initial value.
        return options;
    }
    options.Blanks = static_cast<unsigned>(OptionBlanks->value());
    options.Exact = OptionExact->isChecked();
    options.Unique = OptionUnique->isChecked();
    if (!OptionPattern->text().isEmpty()) {
        // The same 8-bit encoding as in StorePending, so a search gets the bytes that are stored.
        options.Pattern = OptionPattern->text().toLocal8Bit().toStdString();
    }
    return options;
}
