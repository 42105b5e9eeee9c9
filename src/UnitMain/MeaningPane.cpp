/*
 * Shows the meanings of a word and opens their sources in the background. ShowWord records the
 * word and starts a std::async task when the language changes; OpenPoll then ticks until
 * CheckOpened can move the finished result into Sources. ShowLookup draws the state the members
 * describe: still opening, no sources, or the meanings with errors below them. The task touches no
 * member, so no lock is needed.
 */
#include "UnitMain/MeaningPane.h"

#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "platform/Application.h"

#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

TMeaningPane::TMeaningPane(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("MeaningPane"));
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("MeaningText"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Browser);
    OpenPoll = new QTimer(this);
    OpenPoll->setObjectName(QStringLiteral("MeaningOpenPoll"));
    OpenPoll->setInterval(10);
    connect(OpenPoll, &QTimer::timeout, this, &TMeaningPane::CheckOpened);
    resize(420, 260);
    RefreshLanguage();
}

// A source still opening is waited for: it holds no more than its files.
TMeaningPane::~TMeaningPane() = default;

void TMeaningPane::RefreshLanguage() {
    setWindowTitle(DisplayText(Msg(amsgMeaningsCaption)));
    setAccessibleName(DisplayText(Msg(amsgMeaningsCaption)));
    Browser->setAccessibleName(DisplayText(Msg(amsgMeaningsCaption)));
    // Word is still empty when the constructor calls this, so only the captions are set then.
    if (!Word.isEmpty()) {
        ShowLookup();
    }
}

void TMeaningPane::ShowWord(const QString& word, const std::string& dictionaryPath) {
    Word = word;
    const std::string language = DictionaryLanguage(dictionaryPath);
    // Another word of the same language starts no second opening: while one runs only Word
    // changes, and the lookup made on its arrival uses the latest word.
    if (language != Language || (!Sources && !Opening.valid())) {
        Language = language;
        Sources.reset();
        const TMeaningFolders folders = Folders;
        // The task holds its own copies of language and folders, so later changes to the members
        // cannot reach it.
        Opening = std::async(std::launch::async, [language, folders] {
            return std::shared_ptr<const TMeanings>(std::make_shared<TMeanings>(language, folders));
        });
        OpenPoll->start();
    }
    ShowLookup();
}

void TMeaningPane::CheckOpened() {
    if (!Opening.valid() ||
        Opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return;
    }
    OpenPoll->stop();
    // get() leaves Opening invalid, so from here on Sources alone tells that the language is open.
    Sources = Opening.get();
    ShowLookup();
}

void TMeaningPane::ShowLookup() {
    if (!Sources) {
        Browser->setPlainText(DisplayText(Msg(amsgMeaningsOpening)));
        return;
    }
    if (!Sources->HasSources()) {
        Browser->setPlainText(QString::fromStdString(MissingMeaningsText(Language)));
        return;
    }
    const TMeaningLookup lookup = Sources->Lookup(Word.toStdString());
    QString html;
    for (const TMeaning& meaning : lookup.Meanings) {
        QString source = QString::fromStdString(meaning.Source);
        if (!meaning.PartOfSpeech.empty()) {
            source = QString::fromStdString(meaning.PartOfSpeech) + QStringLiteral(", ") + source;
        }
        // The three-argument arg() fills the places in one pass, so a %2 inside a headword is not
        // taken for a place to fill. Escaping keeps the data from being read as HTML.
        html +=
            QStringLiteral("<p><b>%1</b> (%2): %3</p>")
                .arg(QString::fromStdString(meaning.Headword).toHtmlEscaped(),
                     source.toHtmlEscaped(), QString::fromStdString(meaning.Gloss).toHtmlEscaped());
    }
    std::vector<std::string> errors = Sources->OpenErrors();
    errors.insert(errors.end(), lookup.Errors.begin(), lookup.Errors.end());
    for (const std::string& error : errors) {
        html +=
            QStringLiteral("<p><i>%1</i></p>").arg(QString::fromStdString(error).toHtmlEscaped());
    }
    if (lookup.Meanings.empty()) {
        // Goes in front of html, which holds only errors here, so that they follow the message.
        html = QStringLiteral("<p>%1 <b>%2</b></p>")
                   .arg(DisplayText(Msg(amsgNoMeaning)).toHtmlEscaped(), Word.toHtmlEscaped()) +
               html;
    }
    Browser->setHtml(html);
}

QString TMeaningPane::Text() const {
    return Browser->toPlainText();
}
