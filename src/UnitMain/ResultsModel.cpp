#include "UnitMain/ResultsModel.h"

#include "search/scan/DictScan.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

TResultsModel::TResultsModel(QObject* parent) : TResultsModel(TResultOrder(), parent) {}

TResultsModel::TResultsModel(TResultOrder order, QObject* parent)
    : QAbstractTableModel(parent), Found(std::move(order)) {}

int TResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Shown);
}

int TResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnsShown();
}

QVariant TResultsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= Shown) {
        return {};
    }
    const std::size_t row = static_cast<std::size_t>(index.row());
    if (index.column() == 1) {
        return static_cast<qulonglong>(Letters(row));
    }
    if (index.column() == 2) {
        return static_cast<qlonglong>(Score(row));
    }
    std::string_view bytes = Text(row);
    bytes = bytes.substr(0, bytes.find('\0'));
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QVariant TResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return section == 0 ? WordCaption : section == 1 ? LettersCaption : ScoreCaption;
}

std::size_t TResultsModel::Count() const {
    return Phrases ? PhraseEnds.size() : static_cast<std::size_t>(Found.TotalCount());
}

std::size_t TResultsModel::PendingCount() const {
    return Phrases ? PhraseEnds.size() - Shown : static_cast<std::size_t>(Found.PendingCount());
}

std::size_t TResultsModel::PlaceOfRow(std::size_t row) const {
    if (RowStarts.empty()) {
        return row;
    }
    return static_cast<std::size_t>(
        std::upper_bound(RowStarts.begin(), RowStarts.end(), std::uint64_t(row)) -
        RowStarts.begin() - 1);
}

std::string_view TResultsModel::Text(std::size_t row) const {
    if (Reversed) {
        row = Shown - 1 - row;
    }
    if (Phrases) {
        const std::size_t begin = row == 0 ? 0 : PhraseEnds[row - 1];
        return std::string_view(PhraseBytes).substr(begin, PhraseEnds[row] - begin);
    }
    return Found.Word(GroupAt(PlaceOfRow(row)));
}

// The first row of every place, in the order shown, while a group may hold
// several hits; one pass over the groups.
void TResultsModel::CountRows() {
    if (!Found.Grouped()) {
        std::vector<std::uint64_t>().swap(RowStarts);
        return;
    }
    const std::size_t places = Found.GroupCount();
    RowStarts.resize(places + 1);
    RowStarts[0] = 0;
    for (std::size_t place = 0; place < places; ++place) {
        RowStarts[place + 1] = RowStarts[place] + Found.Count(GroupAt(place));
    }
}

std::size_t TResultsModel::Letters(std::size_t row) const {
    const std::string_view text = Text(row);
    if (!Phrases) {
        return LetterCount ? LetterCount(text) : text.size();
    }
    // The spaces between a phrase's words are not letters of it, and each
    // word is counted alone (a tile never spans two words).
    std::size_t letters = 0;
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t end = std::min(text.find(' ', begin), text.size());
        const std::string_view word = text.substr(begin, end - begin);
        letters += LetterCount ? LetterCount(word) : word.size();
        begin = end + 1;
    }
    return letters;
}

std::int64_t TResultsModel::Score(std::size_t row) const {
    return ScoreOf && !Phrases ? ScoreOf(Text(row)) : 0;
}

void TResultsModel::Clear() {
    beginResetModel();
    Found.Clear();
    Phrases = false;
    std::string().swap(PhraseBytes);
    std::vector<std::size_t>().swap(PhraseEnds);
    std::vector<std::uint32_t>().swap(ByRank);
    std::vector<TRank>().swap(Ranks);
    std::vector<std::uint64_t>().swap(RowStarts);
    Shown = 0;
    endResetModel();
}

void TResultsModel::ClearForPhrases() {
    Clear();
    beginResetModel();
    Phrases = true;
    endResetModel();
}

void TResultsModel::Add(std::string_view word) {
    if (Phrases) {
        PhraseBytes.append(word);
        PhraseEnds.push_back(PhraseBytes.size());
        return;
    }
    Found.Add(word);
}

void TResultsModel::AddLines(std::string_view lines) {
    if (!Phrases) {
        Found.AddLines(lines);
        return;
    }
    ForEachLine(lines, [this](std::string_view phrase) { Add(phrase); });
}

void TResultsModel::SetTable(bool table, const QString& wordCaption,
                             const QString& lettersCaption) {
    WordCaption = wordCaption;
    LettersCaption = lettersCaption;
    if (table == Table) {
        emit headerDataChanged(Qt::Horizontal, 0, ColumnsShown() - 1);
        return;
    }
    const int extra = ScoreOf ? 2 : 1;
    if (table) {
        beginInsertColumns(QModelIndex(), 1, extra);
        Table = true;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), 1, extra);
        Table = false;
        endRemoveColumns();
    }
}

void TResultsModel::SetScores(TScoreOf scores, const QString& scoreCaption) {
    ScoreCaption = scoreCaption;
    if (Order == TRowOrder::HighestScore) {
        std::vector<TRank>().swap(Ranks);
    }
    const bool had = static_cast<bool>(ScoreOf);
    const bool has = static_cast<bool>(scores);
    if (!Table || had == has) {
        ScoreOf = std::move(scores);
        if (Table && has) {
            emit headerDataChanged(Qt::Horizontal, 2, 2);
            if (Shown > 0) {
                emit dataChanged(index(0, 2), index(static_cast<int>(Shown - 1), 2),
                                 {Qt::DisplayRole});
            }
        }
        return;
    }
    if (has) {
        beginInsertColumns(QModelIndex(), 2, 2);
        ScoreOf = std::move(scores);
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), 2, 2);
        ScoreOf = nullptr;
        endRemoveColumns();
    }
}

bool TResultsModel::Ranked() const {
    return Order == TRowOrder::Longest || (Order == TRowOrder::HighestScore && ScoreOf);
}

TRank TResultsModel::RankOf(std::string_view word) const {
    if (Order == TRowOrder::HighestScore) {
        return std::max<TRank>(ScoreOf(word), 0);
    }
    return static_cast<TRank>(LetterCount ? LetterCount(word) : word.size());
}

void TResultsModel::MergeRanks(const std::vector<std::size_t>& newGroups) {
    const std::size_t groups = Found.GroupCount();
    if (Ranks.size() + newGroups.size() != groups) {
        std::vector<TRank>().swap(Ranks); // SortByRank ranks them all
        return;
    }
    std::vector<TRank> merged(groups);
    std::size_t old = 0;
    std::size_t k = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        if (k < newGroups.size() && newGroups[k] == g) {
            merged[g] = RankOf(Found.Word(g));
            ++k;
        } else {
            merged[g] = Ranks[old++];
        }
    }
    Ranks.swap(merged);
}

// Moves each persistent index of before to the row rowAfter(i, row) gives
// for the i-th of them, now at row; its column stays.
template <class TRowAfter>
void TResultsModel::MovePersistentRows(const QModelIndexList& before, TRowAfter rowAfter) {
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const std::size_t row =
            rowAfter(static_cast<std::size_t>(i), static_cast<std::size_t>(before[i].row()));
        after.append(createIndex(static_cast<int>(row), before[i].column()));
    }
    changePersistentIndexList(before, after);
}

void TResultsModel::SetOrder(TRowOrder order, TLetterCount letters) {
    LetterCount = std::move(letters);
    std::vector<TRank>().swap(Ranks);
    const TRowOrder was = Order;
    const bool wasRanked = RankedRows;
    Order = order;
    if (order == was && Ranked() == wasRanked) {
        return;
    }
    // The rows change places wholesale; the current row and the selection
    // follow their words: a row is its group and which of the group's hits.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::pair<std::size_t, std::size_t>> held;
    held.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before) {
        const std::size_t row = InternalRow(static_cast<std::size_t>(index.row()));
        const std::size_t place = PlaceOfRow(row);
        held.emplace_back(GroupAt(place), row - FirstRowOf(place));
    }
    RankedRows = Ranked();
    std::vector<std::size_t> placeOf;
    if (RankedRows) {
        SortByRank();
        placeOf.resize(ByRank.size());
        for (std::size_t place = 0; place < ByRank.size(); ++place) {
            placeOf[ByRank[place]] = place;
        }
    } else {
        std::vector<std::uint32_t>().swap(ByRank);
    }
    CountRows();
    MovePersistentRows(before, [&](std::size_t i, std::size_t) {
        const auto [group, hit] = held[i];
        const std::size_t place = group < placeOf.size() ? placeOf[group] : group;
        return InternalRow(FirstRowOf(place) + hit);
    });
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TResultsModel::SetReversed(bool reversed) {
    if (reversed == Reversed) {
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    Reversed = reversed;
    MovePersistentRows(persistentIndexList(),
                       [this](std::size_t, std::size_t row) { return Shown - 1 - row; });
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The groups by rank, highest first, ties in the result order, as
// vortello-find --sort=length and --sort=score give them. It runs at every
// merge of a scan's hits, so the ranks are kept from one merge to the next.
void TResultsModel::SortByRank() {
    const std::size_t n = Found.GroupCount();
    if (Ranks.size() != n) {
        Ranks.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            Ranks[i] = RankOf(Found.Word(i));
        }
    }
    ByRank = PlacesByRank(Ranks);
}

void TResultsModel::Publish() {
    const std::size_t pending = PendingCount();
    if (pending == 0) {
        return;
    }
    if (Phrases && !Reversed) {
        // Phrases are listed as found: the new ones come at the end.
        beginInsertRows(QModelIndex(), static_cast<int>(Shown),
                        static_cast<int>(Shown + pending - 1));
        Shown += pending;
        endInsertRows();
        return;
    }
    if (Reversed || Ranked()) {
        // New rows land anywhere from the top: the view starts afresh.
        beginResetModel();
        if (Phrases) {
            Shown = PhraseEnds.size();
        } else {
            MergeWaiting();
        }
        endResetModel();
        return;
    }
    PublishInPlace(pending);
}

void TResultsModel::MergeWaiting() {
    std::vector<std::size_t> newGroups;
    const bool ranked = Ranked();
    Found.Merge(ranked ? &newGroups : nullptr);
    if (ranked) {
        MergeRanks(newGroups);
        SortByRank();
        RankedRows = true;
    }
    CountRows();
    Shown = static_cast<std::size_t>(Found.MergedCount());
}

// Rows may not appear through a layout change, and announcing each new row
// where it lands would cost a signal per hit. So the new rows first arrive
// at the end, and then the rows move into place.
void TResultsModel::PublishInPlace(std::size_t pending) {
    const std::size_t shown = Shown;
    const bool follow = !persistentIndexList().isEmpty();
    std::vector<std::uint64_t> startsBefore;
    if (follow) {
        startsBefore = RowStarts;
    }
    std::vector<std::size_t> newGroups;
    Found.Merge(follow ? &newGroups : nullptr);
    CountRows();
    beginInsertRows(QModelIndex(), static_cast<int>(shown), static_cast<int>(shown + pending - 1));
    Shown = static_cast<std::size_t>(Found.MergedCount());
    endInsertRows();

    if (!follow) {
        // The usual case during a scan (the list is disabled, nothing is
        // current): no index needs to follow its entry, so the merge is only
        // new data in the rows, which a view takes without a new layout.
        emit dataChanged(index(0, 0), index(static_cast<int>(Shown - 1), columnCount() - 1),
                         {Qt::DisplayRole});
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    MovePersistentRows(persistentIndexList(), [&](std::size_t, std::size_t row) {
        return row >= shown ? row : RowAfterMerge(row, startsBefore, newGroups);
    });
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The row's group and which of its hits; the group moves down by the number
// of new groups placed before it: those k with newGroups[k] - k <= group, a
// prefix of them. For example, with new groups at 1 and 4 of the merged list
// (newGroups {1, 4}: 1 - 0 = 1 and 4 - 1 = 3), old group 0 stays 0, old
// groups 1 and 2 move down by one to 2 and 3, and old group 3 on by two, to 5.
std::size_t TResultsModel::RowAfterMerge(std::size_t row,
                                         const std::vector<std::uint64_t>& startsBefore,
                                         const std::vector<std::size_t>& newGroups) const {
    std::size_t group = row;
    if (!startsBefore.empty()) {
        group = static_cast<std::size_t>(
            std::upper_bound(startsBefore.begin(), startsBefore.end(), std::uint64_t(row)) -
            startsBefore.begin() - 1);
    }
    const std::size_t hit = row - (startsBefore.empty() ? group : startsBefore[group]);
    std::size_t lo = 0;
    std::size_t hi = newGroups.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (newGroups[mid] - mid <= group) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return FirstRowOf(group + lo) + hit;
}
