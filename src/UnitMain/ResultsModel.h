#pragma once
// The model behind the Results list: the hits in a THitList, shown in the
// result order. Rows are the merged (sorted) part only; hits added since the
// last Publish wait outside the view, so the list is sorted whenever it is
// painted, and adding a hit never re-sorts what is shown.

#include "search/HitList.h"

#include <QAbstractListModel>

#include <cstddef>
#include <string_view>

class TResultsModel : public QAbstractListModel {
    Q_OBJECT

  public:
    // The order of the user's locale (see TResultOrder).
    explicit TResultsModel(QObject* parent = nullptr);
    TResultsModel(TResultOrder order, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole: the entry's bytes up to its first zero byte, in the
    // locale's 8-bit encoding.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Empties the list and the view.
    void Clear();
    // Keeps a hit; it is shown at the next Publish.
    void Add(std::string_view word);
    // Moves the hits added since the last Publish into the shown rows, in
    // order. Current item, selection and other persistent indexes follow
    // their entries. Costs the new hits' sort plus one pass over the list.
    void Publish();

    // Every hit, shown or waiting.
    std::size_t Count() const { return Found.TotalCount(); }
    // Hits waiting for Publish.
    std::size_t PendingCount() const { return Found.PendingCount(); }
    // The bytes of a hit, zero bytes included. row < Count(): the shown rows
    // first, then the waiting hits in no particular order.
    std::string_view Text(std::size_t row) const;

    const THitList& Hits() const { return Found; }

  private:
    THitList Found;
    // Rows the view knows of: the sorted part, and for a moment during
    // Publish the new hits appended after it.
    std::size_t Shown = 0;
};
