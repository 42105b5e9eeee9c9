#include "UnitMain/ResultsModel.h"

#include <QString>

#include <utility>
#include <vector>

TResultsModel::TResultsModel(QObject* parent) : TResultsModel(TResultOrder(), parent) {}

TResultsModel::TResultsModel(TResultOrder order, QObject* parent)
    : QAbstractListModel(parent), Found(std::move(order)) {}

int TResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Shown);
}

QVariant TResultsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= Shown) {
        return {};
    }
    std::string_view bytes = Text(static_cast<std::size_t>(index.row()));
    bytes = bytes.substr(0, bytes.find('\0'));
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string_view TResultsModel::Text(std::size_t row) const {
    const std::size_t sorted = Found.SortedCount();
    return row < sorted ? Found.At(row) : Found.PendingAt(row - sorted);
}

void TResultsModel::Clear() {
    beginResetModel();
    Found.Clear();
    Shown = 0;
    endResetModel();
}

void TResultsModel::Add(std::string_view word) {
    Found.Add(word);
}

void TResultsModel::Publish() {
    const std::size_t pending = Found.PendingCount();
    if (pending == 0) {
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
        emit dataChanged(index(0), index(static_cast<int>(Shown - 1)), {Qt::DisplayRole});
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
