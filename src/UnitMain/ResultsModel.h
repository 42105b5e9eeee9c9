#pragma once
// The model behind the Results list: the hits in a THitList, shown in the
// result order. Rows are the merged (sorted) part only; hits added since the
// last Publish wait outside the view, so the list is sorted whenever it is
// painted, and adding a hit never re-sorts what is shown.
//
// While the search options are shown the list is a table of two columns, the
// word and its number of letters, and may show the words longest first (ties
// in the result order); phrases are kept and shown as they are found.

#include "search/order/HitList.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TResultsModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // The number of letters of a word, as the search counts them.
    using TLetterCount = std::function<std::size_t(std::string_view)>;

    // The order of the user's locale (see TResultOrder).
    explicit TResultsModel(QObject* parent = nullptr);
    TResultsModel(TResultOrder order, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole: the entry's bytes up to its first zero byte, in the
    // locale's 8-bit encoding; in the second column its number of letters.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Empties the list and the view; the hits that come are words, kept in
    // the result order (or longest first).
    void Clear();
    // The same for phrases, shown as they are found.
    void ClearForPhrases();
    // Keeps a hit; it is shown at the next Publish.
    void Add(std::string_view word);
    // Moves the hits added since the last Publish into the shown rows, in
    // order. Current item, selection and other persistent indexes follow
    // their entries (longest first, where new words land anywhere, the view
    // starts afresh). Costs the new
    // hits' sort plus one pass over the list.
    void Publish();

    // One column (the designed list) or two (word and letters), with these
    // captions for the word (or phrase) and the letters columns.
    void SetTable(bool table, const QString& wordCaption, const QString& lettersCaption);
    // Words longest first (by letters), ties in the result order, or the
    // result order alone; persistent indexes follow their words. Phrases
    // keep the order they were found in.
    void SetLongestFirst(bool longestFirst, TLetterCount letters);
    bool PhraseRows() const { return Phrases; }

    // Every hit, shown or waiting.
    std::size_t Count() const;
    // Hits waiting for Publish.
    std::size_t PendingCount() const;
    // The bytes of a hit, zero bytes included. row < Count(): the shown rows
    // in the order shown, then the waiting hits in no particular order.
    std::string_view Text(std::size_t row) const;
    // The letters of the hit in that row.
    std::size_t Letters(std::size_t row) const;

    const THitList& Hits() const { return Found; }

  private:
    void SortLongestFirst();

    THitList Found;
    // Rows the view knows of: the sorted part, and for a moment during
    // Publish the new hits appended after it.
    std::size_t Shown = 0;
    bool Table = false;
    QString WordCaption;
    QString LettersCaption;
    TLetterCount LetterCount;
    // Longest first: the rows' places in Found's sorted part.
    bool LongestFirst = false;
    std::vector<std::uint32_t> ByLength;
    // Phrases: their bytes one after another, and where each ends.
    bool Phrases = false;
    std::string PhraseBytes;
    std::vector<std::size_t> PhraseEnds;
};
