// The search options of the main window: View > Search options shows them
// below the designed controls, which keep their places; while they are shown
// every search runs with them, and the list is a table of words, their
// letters and, with a game alphabet, their scores, that sorts by any of them.

#include "UnitMain/UnitMain.h"

#include "UnitMain/OptionsErrorText.h"
#include "UnitMain/ResultsModel.h"
#include "UnitMain/SearchOptionsPanel.h"
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_SysUtils/Unit_Settings.h"
#include "platform/Application.h"
#include "search/SearchOptions.h"
#include "search/words/WordModes.h"

#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr int DesignedWidth = 491;
constexpr int DesignedHeight = 337;

// The letters of a hit as the options count them: characters through the
// query; bytes are the model's own count (none given), which is quicker.
TResultsModel::TLetterCount LetterCounter(TSearchOptions options) {
    if (options.Letters == TLetterMode::Bytes && !options.Alphabet) {
        return nullptr;
    }
    options.Pattern.reset(); // counting letters needs no pattern
    TWordModes modes = WordModesOf(options);
    // A search may run characters as bytes where its hits cannot tell them
    // apart; a count of any row's letters takes them as the options say.
    modes.Chars = options.Letters == TLetterMode::Chars;
    auto query = std::make_shared<TWordQuery>(std::string_view(), modes);
    return [query](std::string_view text) { return query->Letters(text); };
}

// The scores of hits for the rack of the search's word; none without an
// alphabet. A word the alphabet cannot take (typed, not yet searched for)
// scores nothing.
TResultsModel::TScoreOf ScoreCounter(TSearchOptions options) {
    if (!options.Alphabet) {
        return nullptr;
    }
    options.Pattern.reset();
    std::shared_ptr<TWordQuery> query;
    try {
        query = std::make_shared<TWordQuery>(options.Word, WordModesOf(options));
    } catch (const EWordQueryError&) {
        return [](std::string_view) { return 0; };
    }
    return [query](std::string_view text) { return query->Score(text); };
}

// The width of a narrow column of the table: its caption's and a margin.
int NarrowColumnWidth(const QHeaderView* header, TAddedMessage caption) {
    return header->fontMetrics().horizontalAdvance(DisplayText(Msg(caption))) + 24;
}

} // namespace

void TFormMain::CreateSearchOptions() {
    SearchOptionsPanel = new TSearchOptionsPanel(this);
    SearchOptionsPanel->LoadSettings();
    SearchOptionsPanel->RefreshLanguage();
    SearchOptionsPanel->hide();
    Action_SearchOptions = new QAction(QStringLiteral("Search options"), this);
    Action_SearchOptions->setObjectName(QStringLiteral("Action_SearchOptions"));
    Action_SearchOptions->setCheckable(true);
    ViewMenu->addAction(Action_SearchOptions);
    connect(Action_SearchOptions, &QAction::toggled, this, [this](bool shown) {
        ShowSearchOptions(shown);
        WriteSetting(Settings::SearchOptionsShown, shown ? 1 : 0);
    });
    QHeaderView* header = Results->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    connect(header, &QHeaderView::sectionClicked, this, &TFormMain::ResultsHeaderClick);
    // Before a search has filled the list, the table follows the choice.
    connect(SearchOptionsPanel, &TSearchOptionsPanel::HeightChanged, this, [this] {
        if (OptionsShown()) {
            FitOptions();
        }
    });
    connect(SearchOptionsPanel, &TSearchOptionsPanel::LettersChanged, this, [this] {
        if (Model->Count() == 0 && !ScanRunning()) {
            ListedSearch.reset();
            ShowResultsTable();
        }
    });
    SortColumn = ReadSetting(Settings::ResultsSortColumn);
    const bool shown = ReadSetting(Settings::SearchOptionsShown) != 0;
    if (shown) {
        const QSignalBlocker quiet(Action_SearchOptions);
        Action_SearchOptions->setChecked(true);
        ShowSearchOptions(true);
    }
}

bool TFormMain::OptionsShown() const {
    return Action_SearchOptions->isChecked();
}

// With the options shown the window can be resized and maximised, and
// comes back at the size it had; hidden, it is the designed fixed window.
void TFormMain::ShowSearchOptions(bool shown) {
    const bool wasVisible = isVisible();
    const bool wasActive = isActiveWindow();
    SearchOptionsPanel->setVisible(shown);
    if (shown) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setWindowFlag(Qt::WindowMaximizeButtonHint, true);
        resize(ReadSetting(Settings::OptionsWindowWidth),
               ReadSetting(Settings::OptionsWindowHeight));
        FitOptions();
    } else {
        if (isMaximized()) {
            showNormal();
        }
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        setFixedSize(DesignedWidth, DesignedHeight);
    }
    // A change of the window's flags hides it.
    if (wasVisible && !isVisible()) {
        show();
        if (wasActive) {
            activateWindow();
        }
    }
    LayOutControls();
    ShowResultsTable();
    if (shown) {
        QTimer::singleShot(0, this, &TFormMain::TellAlphabetErrors);
    }
}

void TFormMain::FitOptions() {
    const QSize smallest(DesignedWidth, DesignedHeight + SearchOptionsPanel->sizeHint().height());
    setMinimumSize(smallest);
    resize(size().expandedTo(smallest));
    LayOutControls();
}

void TFormMain::LayOutControls() {
    if (!Action_SearchOptions || Places.empty()) {
        return; // still being made
    }
    const bool shown = OptionsShown();
    const int panelHeight = shown ? SearchOptionsPanel->sizeHint().height() : 0;
    const int wider = std::max(0, width() - DesignedWidth);
    const int taller = std::max(0, height() - DesignedHeight - panelHeight);
    ActionMainMenuBar1->setGeometry(0, 0, width(), ActionMainMenuBar1->height());
    for (const TPlace& place : Places) {
        QRect area = place.Designed;
        if (place.Grows) {
            area.setWidth(area.width() + wider);
        }
        if (place.Control == Results) {
            area.setHeight(area.height() + taller);
        } else if (place.Control == NumberWords) {
            area.translate(0, taller);
        }
        if (place.Follows) {
            area.translate(wider, 0);
            // The caption keeps the width its text gave it.
            area.setWidth(place.Control->width());
        }
        place.Control->setGeometry(area);
    }
    if (shown) {
        SearchOptionsPanel->setGeometry(0, DesignedHeight + taller, width(), panelHeight);
    }
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutControls();
    if (OptionsShown() && !isMaximized() && !isFullScreen()) {
        StoreSizeTimer->start();
    }
}

void TFormMain::StoreOptionsSize() {
    StoreSizeTimer->stop();
    WriteSetting(Settings::OptionsWindowWidth, width());
    WriteSetting(Settings::OptionsWindowHeight, height());
}

// Said once the window is up, where the user sees the choice it concerns.
void TFormMain::TellAlphabetErrors() {
    const std::vector<std::string> errors = SearchOptionsPanel->TakeAlphabetErrors();
    if (errors.empty()) {
        return;
    }
    QString text = DisplayText(Msg(amsgAlphabetsLeftOut));
    for (const std::string& error : errors) {
        text += QLatin1Char('\n') + DisplayText(error);
    }
    Inform(text);
}

// The list as the options want it: the designed list while they are hidden;
// a table of words (or phrases), letters and, with an alphabet, scores while
// they are shown, in the order chosen by a click on a header (phrases: as
// found).
void TFormMain::ShowResultsTable() {
    const bool table = OptionsShown();
    const bool phrases = Model->PhraseRows();
    TSearchOptions listed;
    if (ListedSearch) {
        listed = *ListedSearch;
    } else {
        listed = SearchOptionsPanel->Options();
        listed.Word = ReadSourceWord();
    }
    Model->SetTable(table, DisplayText(Msg(phrases ? amsgPhraseColumn : amsgWordColumn)),
                    DisplayText(Msg(amsgLettersColumn)));
    Model->SetScores(table && !phrases ? ScoreCounter(listed) : nullptr,
                     DisplayText(Msg(amsgScoreColumn)));
    // By score without scores is by word; the choice stays for the next
    // search with an alphabet.
    const int column = SortColumn == 2 && !Model->HasScores() ? 0 : SortColumn;
    using TRowOrder = TResultsModel::TRowOrder;
    const TRowOrder order = !table || phrases ? TRowOrder::Words
                            : column == 1     ? TRowOrder::Longest
                            : column == 2     ? TRowOrder::HighestScore
                                              : TRowOrder::Words;
    Model->SetOrder(order, LetterCounter(listed));
    Model->SetReversed(table && !phrases && SortReversed);
    QHeaderView* header = Results->horizontalHeader();
    header->setVisible(table);
    // The designed list's one column fills the list; in the table the words
    // take what the letters and scores leave.
    header->setStretchLastSection(!table);
    if (!table) {
        return;
    }
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(1, NarrowColumnWidth(header, amsgLettersColumn));
    if (Model->HasScores()) {
        header->setSectionResizeMode(2, QHeaderView::Fixed);
        header->resizeSection(2, NarrowColumnWidth(header, amsgScoreColumn));
    }
    header->setSortIndicatorShown(!phrases);
    header->setSectionsClickable(!phrases);
    // Each column's own order (words as listed, most letters, highest score
    // first) shows the same arrow; a second click reverses it and the arrow.
    header->setSortIndicator(column, SortReversed ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TFormMain::ResultsHeaderClick(int section) {
    if (Model->PhraseRows() || section < 0 || section > (Model->HasScores() ? 2 : 1)) {
        return;
    }
    const int shown = SortColumn == 2 && !Model->HasScores() ? 0 : SortColumn;
    SortReversed = section == shown && !SortReversed;
    SortColumn = section;
    WriteSetting(Settings::ResultsSortColumn, section);
    ShowResultsTable();
}

bool TFormMain::OptionsAccepted() {
    TSearchOptions options = SearchOptionsPanel->Options();
    options.Word = ReadSourceWord();
    const TSearchOptionsError error = SearchOptionsError(options);
    if (!error) {
        return true;
    }
    Inform(DisplayText(WindowOptionsErrorText(error)));
    return false;
}

void TFormMain::SearchWithOptions() {
    SearchOptionsPanel->StorePending();
    TSearchOptions options = SearchOptionsPanel->Options();
    options.Word = ReadSourceWord();
    ListedSearch = options;
    PhraseScan = options.Phrases;
    const auto ended = qScopeGuard([this] { PhraseScan = false; });
    SearchOptionsPanel->ShowNotUtf8Hint(false);
    if (options.Phrases) {
        LastDone = SearchPhrases(DictFileName, options, *this);
    } else {
        LastDone = SearchWords(DictFileName, options, *this, Split);
    }
    HintAtEncoding(options);
}

// The first 4 MiB stand for the file: a dictionary in another encoding
// shows it early, and a large one is not read twice.
void TFormMain::HintAtEncoding(const TSearchOptions& options) {
    if ((options.Letters != TLetterMode::Chars && !options.Alphabet) ||
        std::find(NotUtf8Told.begin(), NotUtf8Told.end(), DictFileName) != NotUtf8Told.end()) {
        return;
    }
    constexpr qint64 Sample = qint64(4) << 20;
    QFile file(QFile::decodeName(QByteArray::fromStdString(DictFileName)));
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    QByteArray start = file.read(Sample);
    // A character cut off at the end of the sample is no fault of the file:
    // the sample ends before the last character's lead byte.
    if (start.size() == Sample) {
        qsizetype end = start.size();
        while (end > start.size() - 4 && (static_cast<uchar>(start[end - 1]) & 0xC0) == 0x80) {
            --end;
        }
        if (end > 0 && static_cast<uchar>(start[end - 1]) >= 0xC0) {
            --end;
        }
        start.truncate(end);
    }
    if (QUtf8StringView(start).isValidUtf8()) {
        return;
    }
    NotUtf8Told.push_back(DictFileName);
    SearchOptionsPanel->ShowNotUtf8Hint(true);
}
