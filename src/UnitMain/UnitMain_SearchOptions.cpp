// The search options of the main window: View > Search options shows them
// below the designed controls, which keep their places; while they are shown
// every search runs with them, and the list is a table of words and their
// letters that sorts by either.

#include "UnitMain/UnitMain.h"

#include "UnitMain/ResultsModel.h"
#include "UnitMain/SearchOptionsPanel.h"
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "platform/Application.h"
#include "platform/Seams.h"
#include "search/SearchOptions.h"
#include "search/words/WordModes.h"

#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>

#include <memory>

namespace {

constexpr int DesignedWidth = 491;
constexpr int DesignedHeight = 337;

// The letters of a hit as the options count them: characters through the
// query; bytes are the model's own count (none given), which is quicker.
TResultsModel::TLetterCount LetterCounter(TSearchOptions options) {
    if (options.Letters == TLetterMode::Bytes)
        return nullptr;
    options.Pattern.reset(); // counting letters needs no pattern
    auto query = std::make_shared<TWordQuery>(std::string_view(), WordModesOf(options));
    return [query](std::string_view text) { return query->Letters(text); };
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
        WriteStoredOption(StoredOptionsShown, shown ? 1 : 0);
    });
    QHeaderView* header = Results->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    connect(header, &QHeaderView::sectionClicked, this, &TFormMain::ResultsHeaderClick);
    SortColumn = ReadStoredOption(StoredSortColumn);
    const bool shown = ReadStoredOption(StoredOptionsShown) != 0;
    if (shown) {
        const QSignalBlocker quiet(Action_SearchOptions);
        Action_SearchOptions->setChecked(true);
        ShowSearchOptions(true);
    }
}

bool TFormMain::OptionsShown() const {
    return Action_SearchOptions->isChecked();
}

void TFormMain::ShowSearchOptions(bool shown) {
    const int height = SearchOptionsPanel->sizeHint().height();
    SearchOptionsPanel->setGeometry(0, DesignedHeight, DesignedWidth, height);
    SearchOptionsPanel->setVisible(shown);
    setFixedSize(DesignedWidth, DesignedHeight + (shown ? height : 0));
    ShowResultsTable();
}

// The list as the options want it: the designed list while they are hidden;
// a table of words (or phrases) and letters while they are shown, in the
// order chosen by a click on a header (phrases: as found).
void TFormMain::ShowResultsTable() {
    const bool table = OptionsShown();
    const bool phrases = Model->PhraseRows();
    Model->SetTable(table, DisplayText(Msg(phrases ? amsgPhraseColumn : amsgWordColumn)),
                    DisplayText(Msg(amsgLettersColumn)));
    const TSearchOptions options = SearchOptionsPanel->Options();
    Model->SetLongestFirst(table && !phrases && SortColumn == 1, LetterCounter(options));
    QHeaderView* header = Results->horizontalHeader();
    header->setVisible(table);
    // The designed list's one column fills the list; in the table the words
    // take what the letters leave.
    header->setStretchLastSection(!table);
    if (!table)
        return;
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(
        1, header->fontMetrics().horizontalAdvance(DisplayText(Msg(amsgLettersColumn))) + 24);
    header->setSortIndicatorShown(!phrases);
    header->setSectionsClickable(!phrases);
    header->setSortIndicator(SortColumn,
                             SortColumn == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TFormMain::ResultsHeaderClick(int section) {
    if (Model->PhraseRows() || section < 0 || section > 1)
        return;
    SortColumn = section;
    WriteStoredOption(StoredSortColumn, section);
    ShowResultsTable();
}

bool TFormMain::OptionsAccepted() {
    TSearchOptions options = SearchOptionsPanel->Options();
    options.Word = ReadSourceWord();
    const std::string error = SearchOptionsError(options);
    if (error.empty())
        return true;
    Seams::TMessageBoxRequest box;
    box.Kind = Seams::TBoxKind::Information;
    box.Owner = this;
    box.Caption = DisplayText(ApplicationTitle());
    box.Text = DisplayText(error);
    Seams::ShowMessageBox(box);
    return false;
}

void TFormMain::SearchWithOptions() {
    const TSearchOptions options = SearchOptionsPanel->Options();
    PhraseScan = options.Phrases;
    const auto ended = qScopeGuard([this] { PhraseScan = false; });
    if (options.Phrases)
        SearchPhrases(DictFileName, options, *this);
    else
        SearchWords(DictFileName, options, *this);
}
