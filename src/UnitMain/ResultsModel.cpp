#include "UnitMain/ResultsModel.h"

#include <QString>

#include <algorithm>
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
    if (index.column() == 1)
        return static_cast<qulonglong>(Letters(row));
    if (index.column() == 2)
        return Score(row);
    std::string_view bytes = Text(row);
    bytes = bytes.substr(0, bytes.find('\0'));
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QVariant TResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? WordCaption : section == 1 ? LettersCaption : ScoreCaption;
}

std::size_t TResultsModel::Count() const {
    return Phrases ? PhraseEnds.size() : Found.TotalCount();
}

std::size_t TResultsModel::PendingCount() const {
    return Phrases ? PhraseEnds.size() - Shown : Found.PendingCount();
}

std::string_view TResultsModel::Text(std::size_t row) const {
    if (Phrases) {
        const std::size_t begin = row == 0 ? 0 : PhraseEnds[row - 1];
        return std::string_view(PhraseBytes).substr(begin, PhraseEnds[row] - begin);
    }
    const std::size_t sorted = Found.SortedCount();
    if (row >= sorted)
        return Found.PendingAt(row - sorted);
    return Found.At(RankedRows && row < ByRank.size() ? ByRank[row] : row);
}

std::size_t TResultsModel::Letters(std::size_t row) const {
    const std::string_view text = Text(row);
    if (!Phrases)
        return LetterCount ? LetterCount(text) : text.size();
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

int TResultsModel::Score(std::size_t row) const {
    return ScoreOf && !Phrases ? ScoreOf(Text(row)) : 0;
}

void TResultsModel::Clear() {
    beginResetModel();
    Found.Clear();
    Phrases = false;
    std::string().swap(PhraseBytes);
    std::vector<std::size_t>().swap(PhraseEnds);
    std::vector<std::uint32_t>().swap(ByRank);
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
    const bool had = static_cast<bool>(ScoreOf);
    const bool has = static_cast<bool>(scores);
    if (!Table || had == has) {
        ScoreOf = std::move(scores);
        if (Table && has) {
            emit headerDataChanged(Qt::Horizontal, 2, 2);
            if (Shown > 0)
                emit dataChanged(index(0, 2), index(static_cast<int>(Shown - 1), 2),
                                 {Qt::DisplayRole});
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

std::size_t TResultsModel::RankOf(std::string_view word) const {
    if (Order == TRowOrder::HighestScore)
        return static_cast<std::size_t>(std::max(ScoreOf(word), 0));
    return LetterCount ? LetterCount(word) : word.size();
}

void TResultsModel::SetOrder(TRowOrder order, TLetterCount letters) {
    LetterCount = std::move(letters);
    const TRowOrder was = Order;
    const bool wasRanked = RankedRows;
    Order = order;
    if (order == was && Ranked() == wasRanked)
        return;
    // The rows change places wholesale; the current row and the selection
    // follow their words.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::size_t> places;
    places.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before) {
        const std::size_t row = static_cast<std::size_t>(index.row());
        places.push_back(wasRanked && row < ByRank.size() ? ByRank[row] : row);
    }
    RankedRows = Ranked();
    std::vector<std::size_t> rowOf;
    if (RankedRows) {
        SortByRank();
        rowOf.resize(ByRank.size());
        for (std::size_t row = 0; row < ByRank.size(); ++row)
            rowOf[ByRank[row]] = row;
    } else {
        std::vector<std::uint32_t>().swap(ByRank);
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const std::size_t place = places[static_cast<std::size_t>(i)];
        const std::size_t row = place < rowOf.size() ? rowOf[place] : place;
        after.append(createIndex(static_cast<int>(row), before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A stable counting sort of the sorted part by rank, highest first: ties
// keep the result order, as vortello-find --sort=length and --sort=score
// keep them. It runs at every merge of a scan's hits, so it makes two plain
// passes over the list (the ranks, then the places) when the ranks are
// small, as lengths and scores of words are.
void TResultsModel::SortByRank() {
    const std::size_t n = Found.SortedCount();
    std::vector<std::size_t> letters(n);
    std::size_t longest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        letters[i] = RankOf(Found.At(i));
        longest = std::max(longest, letters[i]);
    }
    // Bucket b holds the words of the b-th longest length present.
    std::vector<std::size_t> lengths;
    constexpr std::size_t DirectLengths = std::size_t(1) << 16;
    if (longest < DirectLengths) {
        std::vector<bool> present(longest + 1, false);
        for (std::size_t length : letters)
            present[length] = true;
        for (std::size_t length = longest + 1; length-- > 0;)
            if (present[length])
                lengths.push_back(length);
    } else {
        lengths = letters;
        std::sort(lengths.begin(), lengths.end(), std::greater<>());
        lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    }
    std::vector<std::uint32_t> bucketOf(longest < DirectLengths ? longest + 1 : 0);
    if (!bucketOf.empty())
        for (std::size_t b = 0; b < lengths.size(); ++b)
            bucketOf[lengths[b]] = static_cast<std::uint32_t>(b);
    const auto bucket = [&](std::size_t length) -> std::size_t {
        if (length < bucketOf.size())
            return bucketOf[length];
        return static_cast<std::size_t>(
            std::lower_bound(lengths.begin(), lengths.end(), length, std::greater<>()) -
            lengths.begin());
    };
    std::vector<std::size_t> next(lengths.size() + 1, 0);
    for (std::size_t length : letters)
        ++next[bucket(length) + 1];
    for (std::size_t b = 1; b < next.size(); ++b)
        next[b] += next[b - 1];
    ByRank.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        ByRank[next[bucket(letters[i])]++] = static_cast<std::uint32_t>(i);
}

void TResultsModel::Publish() {
    const std::size_t pending = PendingCount();
    if (pending == 0) {
        return;
    }
    if (Phrases) {
        beginInsertRows(QModelIndex(), static_cast<int>(Shown),
                        static_cast<int>(Shown + pending - 1));
        Shown += pending;
        endInsertRows();
        return;
    }
    if (Ranked()) {
        beginResetModel();
        Found.Merge();
        SortByRank();
        RankedRows = true;
        Shown = Found.SortedCount();
        endResetModel();
        return;
    }
    const std::size_t sorted = Found.SortedCount();
    // Rows may not appear through a layout change, and announcing each new
    // row where it lands would cost a signal per hit. So the new hits first
    // arrive at the end, in their own order, and then move into place.
    Found.SortPending();
    beginInsertRows(QModelIndex(), static_cast<int>(sorted),
                    static_cast<int>(sorted + pending - 1));
    Shown = sorted + pending;
    endInsertRows();

    if (persistentIndexList().isEmpty()) {
        // The usual case during a scan (the list is disabled, nothing is
        // current): no index needs to follow its entry, so the merge is only
        // new data in the rows, which a view takes without a new layout and
        // without the map of new rows, which costs memory.
        Found.Merge();
        emit dataChanged(index(0, 0), index(static_cast<int>(Shown - 1), columnCount() - 1),
                         {Qt::DisplayRole});
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::size_t> newRows;
    Found.Merge(&newRows);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const std::size_t row = static_cast<std::size_t>(index.row());
        std::size_t moved;
        if (row >= sorted) {
            moved = newRows[row - sorted];
        } else {
            // An old row moves down by the number of new hits placed before
            // it: those k with newRows[k] - k <= row, a prefix of the list.
            std::size_t lo = 0;
            std::size_t hi = newRows.size();
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo) / 2;
                if (newRows[mid] - mid <= row) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            moved = row + lo;
        }
        after.append(createIndex(static_cast<int>(moved), index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
