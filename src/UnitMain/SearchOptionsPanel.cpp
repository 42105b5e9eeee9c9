#include "UnitMain/SearchOptionsPanel.h"

#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_SysUtils/Unit_SettingsStore.h"
#include "Unit_SysUtils/Unit_SysUtils.h"
#include "Unit_TLanguageEngine/Unit_Alphabets.h"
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
#include <QVBoxLayout>

#include <string>
#include <utility>

// Every value the options keep in the settings store, with its default and
// range; a length bound of 0 stands for none.
const TStoredOption StoredOptionsShown{"SearchOptionsShown", 0, 0, 1};
const TStoredOption StoredSortColumn{"ResultsSortColumn", 0, 0, 2};
const TStoredOption StoredOptionsWidth{"OptionsWindowWidth", 0, 0, 100000};
const TStoredOption StoredOptionsHeight{"OptionsWindowHeight", 0, 0, 100000};

namespace {

constexpr int MostLetters = 999999;
const TStoredOption StoredBlanks{"OptionBlanks", 0, 0, int(TSearchOptions::MaxBlanks)};
const TStoredOption StoredMinLetters{"OptionMinLetters", 0, 0, MostLetters};
const TStoredOption StoredMaxLetters{"OptionMaxLetters", 0, 0, MostLetters};
const TStoredOption StoredExact{"OptionExact", 0, 0, 1};
const TStoredOption StoredUnique{"OptionUnique", 0, 0, 1};
// Letters as written: 0 bytes, 1 characters; missing, the locale's.
const TStoredOption StoredChars{"OptionChars", 0, 0, 1};
const TStoredOption StoredIgnoreCase{"OptionIgnoreCase", 0, 0, 1};
const TStoredOption StoredPhrases{"OptionPhrases", 0, 0, 1};
const TStoredOption StoredMaxWords{"OptionMaxWords", 3, 1, 99};
const char* const StoredPattern = "OptionPattern";
// The name of the alphabet chosen; none (or one not installed): letters as
// written.
const char* const StoredAlphabet = "OptionAlphabet";
// The user chose what a letter is: the language's alphabet no longer
// replaces the choice.
const TStoredOption StoredLettersChosen{"OptionLettersChosen", 0, 0, 1};
// The entries of the choice of letters before the alphabets.
constexpr int BytesChoice = 0;
constexpr int CharsChoice = 1;
constexpr int FirstAlphabetChoice = 2;

QString Text(TAddedMessage message) {
    return DisplayText(Msg(message));
}

// A length bound as the field shows it: empty for none.
QString BoundText(int letters) {
    return letters > 0 ? QString::number(letters) : QString();
}

std::optional<std::size_t> Bound(const QLineEdit* field) {
    bool ok = false;
    const int letters = field->text().toInt(&ok);
    if (!ok || letters <= 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(letters);
}

// A value of the store as text; empty when missing or not a string.
std::string ReadStoredText(const char* name) {
    try {
        const TSettingsKey key(UserStorePath(), TSettingsKey::TMode::ReadOnly);
        return key.ReadString(name);
    } catch (const ERegistryException&) {
        // Not a string: none, and the value stays as it is.
    }
    return std::string();
}

// The folder of the language files, where the alphabets lie beside them.
std::string AlphabetDir() {
    return (LanguageEngine ? LanguageEngine->BaseDir : GetInstallDir()) + "/";
}

} // namespace

int ReadStoredOption(const TStoredOption& option) {
    try {
        const TSettingsKey key(UserStorePath(), TSettingsKey::TMode::ReadOnly);
        if (key.ValueExists(option.Name)) {
            const std::int32_t value = key.ReadInteger(option.Name);
            if (value >= option.Lowest && value <= option.Highest) {
                return value;
            }
        }
    } catch (const ERegistryException&) {
        // Not a number: the default, and the value stays as it is.
    }
    return option.Default;
}

// A store that cannot be written was reported once at start: the options
// then last until the program ends.
void WriteStoredOption(const TStoredOption& option, int value) {
    TSettingsKey key(UserStorePath(), TSettingsKey::TMode::OpenOrCreate);
    key.TryWriteInteger(option.Name, value);
}

TSearchOptionsPanel::TSearchOptionsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SearchOptionsPanel"));
    CreateControls();
    ShowApplicable();
}

void TSearchOptionsPanel::CreateControls() {
    auto label = [this](const char* name) {
        auto* caption = new QLabel(this);
        caption->setObjectName(QString::fromLatin1(name));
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
        field->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[1-9][0-9]{0,5}")), field));
        field->setFixedWidth(48);
        return field;
    };
    DictionaryHint = label("DictionaryHint");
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
    OptionLetters->addItem(QString());
    OptionLetters->addItem(QString());
    LettersLabel->setBuddy(OptionLetters);
    OptionIgnoreCase = check("OptionIgnoreCase");
    OptionPhrases = check("OptionPhrases");
    OptionMaxWords = new QSpinBox(this);
    OptionMaxWords->setObjectName(QStringLiteral("OptionMaxWords"));
    OptionMaxWords->setRange(StoredMaxWords.Lowest, StoredMaxWords.Highest);
    PhraseWordsLabel = label("PhraseWordsLabel");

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
    rows->addWidget(DictionaryHint);
    row({BlanksLabel, OptionBlanks, MinLettersLabel, OptionMinLetters, MaxLettersLabel,
         OptionMaxLetters});
    row({OptionExact, OptionUnique});
    row({PatternLabel, OptionPattern}, false);
    row({PatternHint});
    row({LettersLabel, OptionLetters, OptionIgnoreCase});
    row({OptionPhrases, OptionMaxWords, PhraseWordsLabel});

    connect(OptionBlanks, &QSpinBox::valueChanged, this,
            [this](int value) { Store(StoredBlanks.Name, value); });
    connect(OptionMinLetters, &QLineEdit::textChanged, this,
            [this] { Store(StoredMinLetters.Name, int(Bound(OptionMinLetters).value_or(0))); });
    connect(OptionMaxLetters, &QLineEdit::textChanged, this,
            [this] { Store(StoredMaxLetters.Name, int(Bound(OptionMaxLetters).value_or(0))); });
    connect(OptionPattern, &QLineEdit::textChanged, this,
            [this](const QString& text) { StoreText(StoredPattern, text); });
    connect(OptionMaxWords, &QSpinBox::valueChanged, this,
            [this](int value) { Store(StoredMaxWords.Name, value); });
    const std::pair<QCheckBox*, const TStoredOption*> checks[] = {
        {OptionExact, &StoredExact},
        {OptionUnique, &StoredUnique},
        {OptionIgnoreCase, &StoredIgnoreCase},
        {OptionPhrases, &StoredPhrases},
    };
    for (const auto& [box, stored] : checks) {
        connect(box, &QCheckBox::toggled, this,
                [this, stored = stored](bool on) { Store(stored->Name, on ? 1 : 0); });
    }
    connect(OptionPhrases, &QCheckBox::toggled, this, &TSearchOptionsPanel::ShowApplicable);
    connect(OptionLetters, &QComboBox::activated, this, [this] {
        LettersByUser = true;
        Store(StoredLettersChosen.Name, 1);
    });
    connect(OptionLetters, &QComboBox::currentIndexChanged, this, [this](int choice) {
        StoreLetters(choice);
        ShowApplicable();
        emit LettersChanged();
    });
}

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
        StoreText(StoredAlphabet, OptionLetters->itemText(choice));
        return;
    }
    Store(StoredChars.Name, choice == CharsChoice ? 1 : 0);
    StoreText(StoredAlphabet, QString());
}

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
    if (DictionaryHint->isVisibleTo(this) != shown) {
        DictionaryHint->setVisible(shown);
        emit HeightChanged();
    }
}

std::vector<std::string> TSearchOptionsPanel::TakeAlphabetErrors() {
    return std::exchange(AlphabetErrors, {});
}

void TSearchOptionsPanel::LoadSettings() {
    const QSignalBlocker blanks(OptionBlanks), min(OptionMinLetters), max(OptionMaxLetters),
        exact(OptionExact), unique(OptionUnique), pattern(OptionPattern), letters(OptionLetters),
        ignoreCase(OptionIgnoreCase), phrases(OptionPhrases), maxWords(OptionMaxWords);
    ListAlphabetChoices();
    TStoredOption chars = StoredChars;
    chars.Default = LocaleLetterMode() == TLetterMode::Chars ? 1 : 0;
    OptionLetters->setCurrentIndex(ReadStoredOption(chars) != 0 ? CharsChoice : BytesChoice);
    const std::string alphabet = ReadStoredText(StoredAlphabet);
    if (!alphabet.empty()) {
        SelectAlphabet(QString::fromStdString(alphabet));
    }
    LettersByUser = ReadStoredOption(StoredLettersChosen) != 0;
    OptionBlanks->setValue(ReadStoredOption(StoredBlanks));
    OptionMinLetters->setText(BoundText(ReadStoredOption(StoredMinLetters)));
    OptionMaxLetters->setText(BoundText(ReadStoredOption(StoredMaxLetters)));
    OptionExact->setChecked(ReadStoredOption(StoredExact) != 0);
    OptionUnique->setChecked(ReadStoredOption(StoredUnique) != 0);
    OptionIgnoreCase->setChecked(ReadStoredOption(StoredIgnoreCase) != 0);
    OptionPhrases->setChecked(ReadStoredOption(StoredPhrases) != 0);
    OptionMaxWords->setValue(ReadStoredOption(StoredMaxWords));
    OptionPattern->setText(QString::fromLocal8Bit(ReadStoredText(StoredPattern)));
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
        control->setEnabled(!phrases);
    }
    OptionMaxWords->setEnabled(phrases);
    PhraseWordsLabel->setEnabled(phrases);
}

TSearchOptions TSearchOptionsPanel::Options() const {
    TSearchOptions options;
    const int letters = OptionLetters->currentIndex();
    if (letters >= FirstAlphabetChoice) {
        options.Alphabet = Alphabets[static_cast<std::size_t>(letters - FirstAlphabetChoice)];
    } else {
        options.Letters = letters == CharsChoice ? TLetterMode::Chars : TLetterMode::Bytes;
        options.IgnoreCase = OptionIgnoreCase->isChecked();
    }
    options.MinLetters = Bound(OptionMinLetters);
    options.MaxLetters = Bound(OptionMaxLetters);
    if (OptionPhrases->isChecked()) {
        options.Phrases = true;
        options.MaxWords = static_cast<std::size_t>(OptionMaxWords->value());
        return options;
    }
    options.Blanks = static_cast<unsigned>(OptionBlanks->value());
    options.Exact = OptionExact->isChecked();
    options.Unique = OptionUnique->isChecked();
    if (!OptionPattern->text().isEmpty()) {
        options.Pattern = OptionPattern->text().toLocal8Bit().toStdString();
    }
    return options;
}

void TSearchOptionsPanel::Store(const char* name, int value) const {
    TSettingsKey key(UserStorePath(), TSettingsKey::TMode::OpenOrCreate);
    key.TryWriteInteger(name, value);
}

void TSearchOptionsPanel::StoreText(const char* name, const QString& text) const {
    TSettingsKey key(UserStorePath(), TSettingsKey::TMode::OpenOrCreate);
    key.TryWriteString(name, text.toLocal8Bit().toStdString());
}
