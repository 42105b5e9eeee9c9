#include "UnitMain/SearchOptionsPanel.h"

#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_SysUtils/Unit_SettingsStore.h"
#include "platform/Application.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <string>

// Every value the options keep in the settings store, with its default and
// range; a length bound of 0 stands for none.
const TStoredOption StoredOptionsShown{"SearchOptionsShown", 0, 0, 1};
const TStoredOption StoredSortColumn{"ResultsSortColumn", 0, 0, 1};

namespace {

constexpr int MostLetters = 999999;
const TStoredOption StoredBlanks{"OptionBlanks", 0, 0, int(TSearchOptions::MaxBlanks)};
const TStoredOption StoredMinLetters{"OptionMinLetters", 0, 0, MostLetters};
const TStoredOption StoredMaxLetters{"OptionMaxLetters", 0, 0, MostLetters};
const TStoredOption StoredExact{"OptionExact", 0, 0, 1};
const TStoredOption StoredUnique{"OptionUnique", 0, 0, 1};
const TStoredOption StoredChars{"OptionChars", 0, 0, 1};
const TStoredOption StoredIgnoreCase{"OptionIgnoreCase", 0, 0, 1};
const TStoredOption StoredPhrases{"OptionPhrases", 0, 0, 1};
const TStoredOption StoredMaxWords{"OptionMaxWords", 3, 1, 99};
const char* const StoredPattern = "OptionPattern";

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
    if (!ok || letters <= 0)
        return std::nullopt;
    return static_cast<std::size_t>(letters);
}

} // namespace

int ReadStoredOption(const TStoredOption& option) {
    try {
        const TSettingsKey key(UserStorePath(), TSettingsKey::TMode::OpenExisting);
        if (key.ValueExists(option.Name)) {
            const std::int32_t value = key.ReadInteger(option.Name);
            if (value >= option.Lowest && value <= option.Highest)
                return value;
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
    OptionChars = check("OptionChars");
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
        for (QWidget* widget : widgets)
            line->addWidget(widget);
        if (stretch)
            line->addStretch(1);
        rows->addLayout(line);
    };
    row({BlanksLabel, OptionBlanks, MinLettersLabel, OptionMinLetters, MaxLettersLabel,
         OptionMaxLetters});
    row({OptionExact, OptionUnique});
    row({PatternLabel, OptionPattern}, false);
    row({PatternHint});
    row({OptionChars, OptionIgnoreCase});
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
        {OptionExact, &StoredExact},     {OptionUnique, &StoredUnique},
        {OptionChars, &StoredChars},     {OptionIgnoreCase, &StoredIgnoreCase},
        {OptionPhrases, &StoredPhrases},
    };
    for (const auto& [box, stored] : checks)
        connect(box, &QCheckBox::toggled, this,
                [this, stored = stored](bool on) { Store(stored->Name, on ? 1 : 0); });
    connect(OptionPhrases, &QCheckBox::toggled, this, &TSearchOptionsPanel::ShowApplicable);
}

void TSearchOptionsPanel::LoadSettings() {
    const QSignalBlocker blanks(OptionBlanks), min(OptionMinLetters), max(OptionMaxLetters),
        exact(OptionExact), unique(OptionUnique), pattern(OptionPattern), chars(OptionChars),
        ignoreCase(OptionIgnoreCase), phrases(OptionPhrases), maxWords(OptionMaxWords);
    OptionBlanks->setValue(ReadStoredOption(StoredBlanks));
    OptionMinLetters->setText(BoundText(ReadStoredOption(StoredMinLetters)));
    OptionMaxLetters->setText(BoundText(ReadStoredOption(StoredMaxLetters)));
    OptionExact->setChecked(ReadStoredOption(StoredExact) != 0);
    OptionUnique->setChecked(ReadStoredOption(StoredUnique) != 0);
    OptionChars->setChecked(ReadStoredOption(StoredChars) != 0);
    OptionIgnoreCase->setChecked(ReadStoredOption(StoredIgnoreCase) != 0);
    OptionPhrases->setChecked(ReadStoredOption(StoredPhrases) != 0);
    OptionMaxWords->setValue(ReadStoredOption(StoredMaxWords));
    std::string text;
    try {
        const TSettingsKey key(UserStorePath(), TSettingsKey::TMode::OpenExisting);
        text = key.ReadString(StoredPattern);
    } catch (const ERegistryException&) {
        // Not a string: no pattern, and the value stays as it is.
    }
    OptionPattern->setText(QString::fromLocal8Bit(text));
    ShowApplicable();
}

void TSearchOptionsPanel::RefreshLanguage() {
    BlanksLabel->setText(Text(amsgBlanksCaption));
    MinLettersLabel->setText(Text(amsgMinLettersCaption));
    MaxLettersLabel->setText(Text(amsgMaxLettersCaption));
    OptionExact->setText(Text(amsgExactCaption));
    OptionUnique->setText(Text(amsgUniqueCaption));
    PatternLabel->setText(Text(amsgPatternCaption));
    PatternHint->setText(Text(amsgPatternHint));
    OptionPattern->setToolTip(Text(amsgPatternHint));
    OptionChars->setText(Text(amsgCharsCaption));
    OptionIgnoreCase->setText(Text(amsgIgnoreCaseCaption));
    OptionPhrases->setText(Text(amsgPhrasesCaption));
    PhraseWordsLabel->setText(Text(amsgPhraseWordsCaption));
}

// Phrases take neither blanks, a pattern nor every letter (the finder refuses
// them together), and every phrase is listed once anyway.
void TSearchOptionsPanel::ShowApplicable() {
    const bool phrases = OptionPhrases->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{BlanksLabel, OptionBlanks, OptionExact, OptionUnique,
                                         PatternLabel, OptionPattern, PatternHint})
        control->setEnabled(!phrases);
    OptionMaxWords->setEnabled(phrases);
    PhraseWordsLabel->setEnabled(phrases);
}

TSearchOptions TSearchOptionsPanel::Options() const {
    TSearchOptions options;
    options.Letters = OptionChars->isChecked() ? TLetterMode::Chars : TLetterMode::Bytes;
    options.IgnoreCase = OptionIgnoreCase->isChecked();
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
    if (!OptionPattern->text().isEmpty())
        options.Pattern = OptionPattern->text().toLocal8Bit().toStdString();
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
