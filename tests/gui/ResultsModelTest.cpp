// The Results list model: what the view shows is always sorted and complete up
// to the last Publish, entries keep their identity across merges, and the
// bytes are shown up to a zero byte in the locale's encoding.

#include "UnitMain/ResultsModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QListView>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

constexpr const char* UsLocale = "en_US.UTF-8";

std::unique_ptr<TResultsModel> NewModel(const char* locale = UsLocale) {
    return std::make_unique<TResultsModel>(TResultOrder(locale), nullptr);
}

QStringList Shown(const QAbstractItemModel& model) {
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        shown << model.data(model.index(row, 0)).toString();
    }
    return shown;
}

} // namespace

class TestResultsModel : public QObject {
    Q_OBJECT

  private slots:
    void ShowsEachPublishedBatchInOrder_data();
    void ShowsEachPublishedBatchInOrder();
    void HitsWaitOutsideTheViewUntilPublish();
    void CurrentItemAndSelectionFollowTheirEntry();
    void DisplayStopsAtTheZeroByte();
    void ClearEmptiesTheView();
    void LargeListInManyBatchesMatchesOneSort();
    void ScoreColumnRanksHighestFirstAndComesAndGoes();
    void RepeatedWordsAreRowsOfTheirOwnWhateverTheOrder();
};

// Batches are space-separated words; after each Publish the view shows
// exactly the next expected list.
void TestResultsModel::ShowsEachPublishedBatchInOrder_data() {
    QTest::addColumn<QStringList>("batches");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one batch") << QStringList{"pear apple Zebra fig"}
                               << QStringList{"apple fig pear Zebra"};
    QTest::newRow("case and duplicates across batches")
        << QStringList{"b B", "a b", "A"} << QStringList{"b B", "a b b B", "a A b b B"};
    QTest::newRow("accents between their neighbours")
        << QStringList{"cote f", "côte e", "coté é"}
        << QStringList{"cote f", "cote côte e f", "cote coté côte e é f"};
    QTest::newRow("new words before, between and after")
        << QStringList{"m", "a z", "b y n"} << QStringList{"m", "a m z", "a b m n y z"};
}

void TestResultsModel::ShowsEachPublishedBatchInOrder() {
    QFETCH(QStringList, batches);
    QFETCH(QStringList, expected);
    auto model = NewModel();
    QAbstractItemModelTester tester(model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < batches.size(); ++i) {
        const QStringList words = batches[i].split(QLatin1Char(' '));
        for (const QString& w : words) {
            model->Add(w.toStdString());
        }
        model->Publish();
        QCOMPARE(Shown(*model), expected[i].split(QLatin1Char(' ')));
        QCOMPARE(inserted.size(), i + 1);
        QCOMPARE(inserted.last().at(2).toInt() - inserted.last().at(1).toInt() + 1,
                 static_cast<int>(words.size()));
    }
}

void TestResultsModel::HitsWaitOutsideTheViewUntilPublish() {
    auto model = NewModel();
    model->Add("b");
    model->Publish();
    model->Add("c");
    model->Add("a");
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->Count(), std::size_t(3));
    QCOMPARE(model->PendingCount(), std::size_t(2));
    // What a reader of the rows (saving during a scan) gets: the shown hits.
    QCOMPARE(model->Text(0), "b"s);
    model->Publish();
    QCOMPARE(Shown(*model), (QStringList{"a", "b", "c"}));
    QCOMPARE(model->PendingCount(), std::size_t(0));
}

void TestResultsModel::CurrentItemAndSelectionFollowTheirEntry() {
    auto model = NewModel();
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(model.get());
    for (const char* w : {"d", "b", "f"}) {
        model->Add(w);
    }
    model->Publish();
    view.setCurrentIndex(model->index(1, 0)); // "d"
    QCOMPARE(view.currentIndex().data().toString(), QStringLiteral("d"));
    for (const char* w : {"e", "a", "c", "g", "a"}) {
        model->Add(w);
    }
    model->Publish();
    QCOMPARE(Shown(*model), (QStringList{"a", "a", "b", "c", "d", "e", "f", "g"}));
    QCOMPARE(view.currentIndex().row(), 4);
    QCOMPARE(view.currentIndex().data().toString(), QStringLiteral("d"));
    const QModelIndexList selected = view.selectionModel()->selectedIndexes();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), 4);
}

void TestResultsModel::DisplayStopsAtTheZeroByte() {
    auto model = NewModel();
    model->Add("ab\0cd"s);
    model->Add("\xC3\xA9t\xC3\xA9"s); // "été" in UTF-8
    model->Add("\0x"s);
    model->Publish();
    QCOMPARE(Shown(*model), (QStringList{QString(), QStringLiteral("ab"), QStringLiteral("été")}));
    QCOMPARE(model->Text(0), "\0x"s);
    QCOMPARE(model->Text(1), "ab\0cd"s);
}

void TestResultsModel::ClearEmptiesTheView() {
    auto model = NewModel();
    QAbstractItemModelTester tester(model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->Add("x");
    model->Publish();
    model->Add("y");
    model->Clear();
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->Count(), std::size_t(0));
    model->Add("w");
    model->Publish();
    QCOMPARE(Shown(*model), QStringList{QStringLiteral("w")});
}

// Many publishes of random batches into a list viewed by a QListView, with
// the current item set: the end result is the list sorted once, and the
// current item still names the same entry.
void TestResultsModel::LargeListInManyBatchesMatchesOneSort() {
    auto model = NewModel();
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(model.get());
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> length(1, 9);
    std::uniform_int_distribution<int> batch(1, 5000);
    std::vector<std::string> words;
    for (int i = 0; i < 60000; ++i) {
        std::string w;
        for (int n = length(rng); n > 0; --n) {
            w.push_back(static_cast<char>(letter(rng)));
        }
        if (i % 7 == 0) {
            w[0] = static_cast<char>(w[0] - 'a' + 'A');
        }
        words.push_back(std::move(w));
    }
    std::size_t next = 0;
    std::string current;
    while (next < words.size()) {
        const std::size_t end = std::min(words.size(), next + static_cast<std::size_t>(batch(rng)));
        for (; next < end; ++next) {
            model->Add(words[next]);
        }
        model->Publish();
        if (current.empty()) {
            view.setCurrentIndex(model->index(model->rowCount() / 2, 0));
            current = model->Text(static_cast<std::size_t>(view.currentIndex().row()));
        }
        QCOMPARE(model->Text(static_cast<std::size_t>(view.currentIndex().row())), current);
    }
    const TResultOrder order(UsLocale);
    std::sort(words.begin(), words.end(),
              [&](const std::string& a, const std::string& b) { return order.Less(a, b); });
    QCOMPARE(static_cast<std::size_t>(model->rowCount()), words.size());
    for (std::size_t row = 0; row < words.size(); ++row) {
        QCOMPARE(model->Text(row), std::string_view(words[row]));
    }
}

// With scores the table has a third column and may rank the words highest
// score first, ties in the result order, also across later batches; the
// selection follows its word, and dropping the scores drops the column and
// falls back to the result order. The model stays consistent throughout.
void TestResultsModel::ScoreColumnRanksHighestFirstAndComesAndGoes() {
    auto model = NewModel("C");
    QAbstractItemModelTester tester(model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QListView view;
    view.setModel(model.get());
    // A score per word: its first letter's place, z highest.
    const TResultsModel::TScoreOf score = [](std::string_view word) {
        return word.empty() ? 0 : word[0] - 'a';
    };
    for (const char* w : {"bb", "ab", "zz", "ba", "za"}) {
        model->Add(w);
    }
    model->Publish();
    model->SetTable(true, QStringLiteral("W"), QStringLiteral("L"));
    QCOMPARE(model->columnCount(), 2);
    model->SetScores(score, QStringLiteral("S"));
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("S"));
    view.setCurrentIndex(model->index(1, 0)); // "ba"
    model->SetOrder(TResultsModel::TRowOrder::HighestScore, nullptr);
    QCOMPARE(Shown(*model), (QStringList{"za", "zz", "ba", "bb", "ab"}));
    QCOMPARE(model->data(model->index(0, 2)).toInt(), 25);
    QCOMPARE(view.currentIndex().row(), 2);
    for (const char* w : {"zb", "aa", "bc"}) {
        model->Add(w);
    }
    model->Publish();
    QCOMPARE(Shown(*model), (QStringList{"za", "zb", "zz", "ba", "bb", "bc", "aa", "ab"}));
    model->SetScores(nullptr, QString());
    QCOMPARE(model->columnCount(), 2);
    model->SetOrder(TResultsModel::TRowOrder::HighestScore, nullptr);
    QCOMPARE(Shown(*model), (QStringList{"aa", "ab", "ba", "bb", "bc", "za", "zb", "zz"}));
    model->SetScores(score, QStringLiteral("S"));
    model->SetOrder(TResultsModel::TRowOrder::HighestScore, nullptr);
    QCOMPARE(Shown(*model), (QStringList{"za", "zb", "zz", "ba", "bb", "bc", "aa", "ab"}));
    model->SetTable(false, QStringLiteral("W"), QStringLiteral("L"));
    QCOMPARE(model->columnCount(), 1);

    // Scores past 32 bits rank and show whole.
    auto large = NewModel("C");
    for (const char* w : {"ba", "ab", "zz", "aa"}) {
        large->Add(w);
    }
    large->Publish();
    large->SetTable(true, QStringLiteral("W"), QStringLiteral("L"));
    large->SetScores(
        [](std::string_view word) -> std::int64_t {
            return word == "ab"   ? (std::int64_t{1} << 32) + 3
                   : word == "zz" ? std::int64_t{1} << 31
                                  : 7;
        },
        QStringLiteral("S"));
    large->SetOrder(TResultsModel::TRowOrder::HighestScore, nullptr);
    QCOMPARE(Shown(*large), (QStringList{"ab", "zz", "aa", "ba"}));
    QCOMPARE(large->data(large->index(0, 2)).toLongLong(), (qlonglong{1} << 32) + 3);
    QCOMPARE(large->data(large->index(1, 2)).toLongLong(), qlonglong{1} << 31);
}

// The model counts repeated words rather than keeping each copy, until too
// many distinct words come; either way every hit is a row of its own, in
// the result order or longest first, and the current row stays on the same
// copy of its word through merges, the change to keeping copies, and a
// change of order.
void TestResultsModel::RepeatedWordsAreRowsOfTheirOwnWhateverTheOrder() {
    auto model = NewModel("C");
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(model.get());
    std::vector<std::string> words;
    for (int copy = 0; copy < 50; ++copy) {
        for (const char* w : {"tea", "ant", "zebra", "eat", "ate"}) {
            words.emplace_back(w);
        }
    }
    for (const std::string& w : words) {
        model->Add(w);
    }
    model->Publish();
    QCOMPARE(model->rowCount(), 250);
    QCOMPARE(Shown(*model).mid(48, 4), (QStringList{"ant", "ant", "ate", "ate"}));
    view.setCurrentIndex(model->index(57, 0)); // the eighth "ate"
    const auto currentCopy = [&] {
        const int row = view.currentIndex().row();
        int copy = 0;
        while (row - copy - 1 >= 0 && model->Text(static_cast<std::size_t>(row - copy - 1)) ==
                                          model->Text(static_cast<std::size_t>(row))) {
            ++copy;
        }
        return std::make_pair(std::string(model->Text(static_cast<std::size_t>(row))), copy);
    };
    QCOMPARE(currentCopy(), std::make_pair("ate"s, 7));

    // Distinct words, in batches, enough for the counting to give up.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (int batch = 0; batch < 10; ++batch) {
        for (int i = 0; i < 15000; ++i) {
            std::string w(6, 'a');
            for (char& c : w) {
                c = static_cast<char>(letter(rng));
            }
            model->Add(w);
            words.push_back(w);
        }
        model->Add("ate");
        words.emplace_back("ate");
        model->Publish();
        QCOMPARE(currentCopy(), std::make_pair("ate"s, 7));
    }
    std::vector<std::string> sorted = words;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(static_cast<std::size_t>(model->rowCount()), sorted.size());
    for (std::size_t row = 0; row < sorted.size(); row += 97) {
        QCOMPARE(model->Text(row), std::string_view(sorted[row]));
    }

    model->SetOrder(TResultsModel::TRowOrder::Longest, nullptr);
    QCOMPARE(currentCopy(), std::make_pair("ate"s, 7));
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return a.size() > b.size();
    });
    for (std::size_t row = 0; row < sorted.size(); row += 97) {
        QCOMPARE(model->Text(row), std::string_view(sorted[row]));
    }
    model->SetOrder(TResultsModel::TRowOrder::Words, nullptr);
    QCOMPARE(currentCopy(), std::make_pair("ate"s, 7));
}

QTEST_MAIN(TestResultsModel)
#include "ResultsModelTest.moc"
