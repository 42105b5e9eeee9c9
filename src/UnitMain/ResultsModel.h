#pragma once
// The model behind the Results list: the hits in a THitTally, as
// vortello-find --sort keeps them (a repeated word counted, not copied),
// shown in the result order, each hit a row. Rows are the merged part only;
// hits added since the last Publish wait outside the view, so the list is
// sorted whenever it is painted, and adding a hit never re-sorts what is
// shown.
//
// While the search options are shown the list is a table of the word, its
// number of letters and, with a game alphabet, its score, and may show the
// words longest first or highest score first (ties in the result order);
// phrases are kept and shown as they are found.

#include "search/order/HitTally.h"
#include "search/order/Ranking.h"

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
    // The score of a word (0 or more), as the search scores it.
    using TScoreOf = std::function<TRank(std::string_view)>;
    // The order of the words: the result order, longest first, or highest
    // score first, ties in the result order.
    enum class TRowOrder { Words, Longest, HighestScore };

    // The order of the user's locale (see TResultOrder).
    explicit TResultsModel(QObject* parent = nullptr);
    TResultsModel(TResultOrder order, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole: the entry's bytes up to its first zero byte, in the
    // locale's 8-bit encoding; in the second column its number of letters,
    // in the third its score.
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
    // Keeps hits given as lines, each followed by a line feed.
    void AddLines(std::string_view lines);
    // Moves the hits added since the last Publish into the shown rows, in
    // order. Current item, selection and other persistent indexes follow
    // their entries (longest first, where new words land anywhere, the view
    // starts afresh). Costs the new
    // hits' sort plus one pass over the list.
    void Publish();

    // One column (the designed list) or two (word and letters), with these
    // captions for the word (or phrase) and the letters columns.
    void SetTable(bool table, const QString& wordCaption, const QString& lettersCaption);
    // A third column of the table, each word's score, with this caption;
    // none when scores is empty.
    void SetScores(TScoreOf scores, const QString& scoreCaption);
    // Puts the words in that order, their letters counted by letters (bytes
    // when empty) and their scores by the scores set (HighestScore without
    // them is the result order); persistent indexes follow their words.
    // Phrases keep the order they were found in.
    void SetOrder(TRowOrder order, TLetterCount letters);
    // Shows the rows of the order set last to first (false: first to last);
    // persistent indexes follow their words.
    void SetReversed(bool reversed);
    bool PhraseRows() const { return Phrases; }
    bool HasScores() const { return static_cast<bool>(ScoreOf); }

    // Every hit, shown or waiting.
    std::size_t Count() const;
    // Hits waiting for Publish.
    std::size_t PendingCount() const;
    // The bytes of the hit in a shown row (row < rowCount()), zero bytes
    // included.
    std::string_view Text(std::size_t row) const;
    // The letters of the hit in that row.
    std::size_t Letters(std::size_t row) const;
    // The score of the hit in that row; 0 without scores.
    std::int64_t Score(std::size_t row) const;

  private:
    // Whether the rows are ranked, and what ranks a word: its letters or
    // its score, the highest first.
    bool Ranked() const;
    TRank RankOf(std::string_view word) const;
    // Ranks after a merge: the new groups' computed, the others' kept.
    void MergeRanks(const std::vector<std::size_t>& newGroups);
    void SortByRank();
    int ColumnsShown() const { return Table ? (ScoreOf ? 3 : 2) : 1; }
    // The row of the order set for a row shown, and back.
    std::size_t InternalRow(std::size_t row) const { return Reversed ? Shown - 1 - row : row; }

    // Groups are shown in places (the result order, or by rank), each as
    // many rows as it holds hits.
    std::size_t PlaceOfRow(std::size_t row) const;
    std::size_t FirstRowOf(std::size_t place) const {
        return RowStarts.empty() ? place : static_cast<std::size_t>(RowStarts[place]);
    }
    std::size_t GroupAt(std::size_t place) const {
        return RankedRows && place < ByRank.size() ? ByRank[place] : place;
    }
    void CountRows();
    // Publish's steps: every waiting hit merged into the rows, which a
    // reset shows; and the new rows of a list in result order inserted,
    // the rows an index holds followed to their places.
    void MergeWaiting();
    void PublishInPlace(std::size_t pending);
    // Where a row shown before the merge is after it.
    template <class TRowAfter>
    void MovePersistentRows(const QModelIndexList& before, TRowAfter rowAfter);
    std::size_t RowAfterMerge(std::size_t row, const std::vector<std::uint64_t>& startsBefore,
                              const std::vector<std::size_t>& newGroups) const;

    THitTally Found;
    // Rows the view knows of: the merged hits.
    std::size_t Shown = 0;
    // While groups may hold several hits: the first row of each place, and
    // the number of rows after the last.
    std::vector<std::uint64_t> RowStarts;
    bool Table = false;
    QString WordCaption;
    QString LettersCaption;
    QString ScoreCaption;
    TLetterCount LetterCount;
    TScoreOf ScoreOf;
    // The order of the places: the result order, or a ranked one.
    TRowOrder Order = TRowOrder::Words;
    // Whether ByRank gives the places' groups, as it does from the last
    // sort in a ranked order on.
    bool RankedRows = false;
    bool Reversed = false;
    std::vector<std::uint32_t> ByRank;
    // Each group's rank, in the result order; empty until a ranked order
    // needs them, and after what ranks the words changed.
    std::vector<TRank> Ranks;
    // Phrases: their bytes one after another, and where each ends.
    bool Phrases = false;
    std::string PhraseBytes;
    std::vector<std::size_t> PhraseEnds;
};
