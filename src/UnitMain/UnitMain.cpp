#include "UnitMain/UnitMain.h"

#include "UnitMain/PathText.h"

#include "Version.h"

#include "UnitAbout/UnitAbout.h"
#include "UnitMain/MeaningPane.h"
#include "UnitMain/PathEdit.h"
#include "UnitMain/ResultsModel.h"
#include "UnitMain/SearchOptionsPanel.h"
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_Data/Unit_IniFiles.h"
#include "Unit_SysUtils/Unit_SysUtils.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"
#include "platform/Application.h"
#include "platform/Seams.h"
#include "search/scan/InOutError.h"

#include <QActionGroup>
#include <QBitmap>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <algorithm>
#include <stdexcept>

std::string AppDir;
std::string DictFileName;
TFormMain* FormMain = nullptr;

namespace {

const char* const ProgramTitle = "VORTELLO v" VORTELLO_VERSION;
// The platform gives no text for this; like the printer's own failures it
// is not one of the language files' texts.
const QString HelpNotOpenedText =
    QStringLiteral("The help could not be opened: no program opened \"%1\" or \"%2\".");
constexpr int HintWakeUpMs = 500;
constexpr int HintDisplayMs = 60000;
constexpr int ResultsItemHeight = 16;

std::string ToBytes(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

// The Go and Stop pictures are painted without their background colour,
// which is the colour of their bottom left pixel.
QPixmap TransparentPicture(const QString& resource) {
    const QImage image(resource);
    QPixmap picture = QPixmap::fromImage(image);
    if (!image.isNull() && !image.hasAlphaChannel()) {
        picture.setMask(
            picture.createMaskFromColor(image.pixelColor(0, image.height() - 1), Qt::MaskInColor));
    }
    return picture;
}

class THintTimingStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) {
            return HintWakeUpMs;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void UnitMain_Stop() {
    std::string().swap(DictFileName);
    std::string().swap(AppDir);
}

// ---------------------------------------------------------------------------

TFormMain::TFormMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    FormMain = this;
    setObjectName(QStringLiteral("FormMain"));
    setFixedSize(491, 337);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
    setWindowIcon(QIcon(QStringLiteral(":/vortello.png")));

    Model = new TResultsModel(this);
    QtTexts = new QTranslator(this);
    StoreSizeTimer = new QTimer(this);
    StoreSizeTimer->setSingleShot(true);
    StoreSizeTimer->setInterval(500);
    connect(StoreSizeTimer, &QTimer::timeout, this, &TFormMain::StoreOptionsSize);
    CreateMenuBar();
    CreateSearchArea();
    CreateDictionaryArea();
    Places = {
        {WordInput, WordInput->geometry(), true, false},
        {Results, Results->geometry(), true, false},
        {NumberWords, NumberWords->geometry(), true, false},
        {StaticText1, StaticText1->geometry(), false, true},
        {EditDicFileName, EditDicFileName->geometry(), false, true},
        {SpeedButton1, SpeedButton1->geometry(), false, true},
        {GS, GS->geometry(), false, true},
    };
    CreateResultsPopup();
    CreateSearchOptions();
    CreateDictionariesMenu();
    // Tab follows the reading order: the left column, the right one, then
    // the search options below them.
    setTabOrder(WordInput, Results);
    setTabOrder(Results, EditDicFileName);
    setTabOrder(EditDicFileName, SpeedButton1);
    setTabOrder(SpeedButton1, GS);
    WordInput->setFocus();

    // As with any window of the platform, an error while the window is being
    // created is reported and the window is still made.
    try {
        FormCreate();
    } catch (const std::exception& error) {
        ShowException(error);
    }
    // Start-up could not read a language file or store the language: said
    // once the window is up, where the user can see what it belongs to.
    QTimer::singleShot(0, this, &TFormMain::TellStoreNotice);
}

TFormMain::~TFormMain() {
    if (StoreSizeTimer->isActive()) {
        StoreOptionsSize();
    }
    if (FormMain == this) {
        FormMain = nullptr;
    }
}

void TFormMain::CreateMenuBar() {
    ActionMainMenuBar1 = new QMenuBar(this);
    ActionMainMenuBar1->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    ActionMainMenuBar1->setNativeMenuBar(false);
    ActionMainMenuBar1->setGeometry(0, 0, 491, 27);
    // Outside a QMainWindow the bar sizes itself to its contents otherwise.
    ActionMainMenuBar1->setFixedHeight(27);
    QPalette colours = ActionMainMenuBar1->palette();
    colours.setColor(QPalette::Highlight, QColor(247, 246, 238));
    colours.setColor(QPalette::HighlightedText, colours.color(QPalette::WindowText));
    ActionMainMenuBar1->setPalette(colours);

    auto makeAction = [this](const char* name, const char* caption, const char* image) {
        auto* action =
            new QAction(QIcon(QString::fromLatin1(image)), QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setProperty("Category", QStringLiteral("MainMenu"));
        return action;
    };
    Action_SaveList = makeAction("Action_SaveList", "Save list", ":/SaveList.png");
    Action_SaveList->setToolTip(QStringLiteral("Save list of founded words"));
    Action_PrintList = makeAction("Action_PrintList", "Print list", ":/PrintList.png");
    Action_PrintList->setToolTip(QStringLiteral("Print list of founded words"));
    Action_Exit = makeAction("Action_Exit", "Exit", ":/Exit.png");
    Action_Help = makeAction("Action_Help", "Help", ":/Help.png");
    Action_About = makeAction("Action_About", "About program", ":/About.png");

    auto makeMenu = [this, &colours](QWidget* owner, const char* name, const char* title) {
        auto* menu = new QMenu(QString::fromLatin1(title), owner);
        menu->setObjectName(QString::fromLatin1(name));
        menu->setFont(font());
        menu->setPalette(colours);
        // Every menu and submenu of the bar rebuilds the language entries
        // before it opens.
        connect(menu, &QMenu::aboutToShow, this, &TFormMain::ActionMainMenuBar1Popup);
        return menu;
    };
    FileMenu = makeMenu(ActionMainMenuBar1, "FileMenu", "&File");
    FileMenu->addAction(Action_SaveList);
    FileMenu->addAction(Action_PrintList);
    FileMenu->addAction(Action_Exit);
    ViewMenu = makeMenu(ActionMainMenuBar1, "ViewMenu", "&View");
    LanguagesMenu = makeMenu(ViewMenu, "LanguagesMenu", "&Languages");
    LanguagesMenu->menuAction()->setIcon(QIcon(QStringLiteral(":/Languages.png")));
    LanguagesMenu->menuAction()->setEnabled(false); // no entries until the first pop-up
    // One language is current: the menu marks that one only.
    LanguageGroup = new QActionGroup(this);
    LanguageGroup->setExclusive(true);
    ViewMenu->addMenu(LanguagesMenu);
    HelpMenu = makeMenu(ActionMainMenuBar1, "HelpMenu", "&Help");
    HelpMenu->addAction(Action_Help);
    HelpMenu->addAction(Action_About);
    ActionMainMenuBar1->addMenu(FileMenu);
    ActionMainMenuBar1->addMenu(ViewMenu);
    ActionMainMenuBar1->addMenu(HelpMenu);

    // The usual keys, shown beside the commands in the menus; spelled out,
    // as not every desktop defines a key for Exit. The window holds the
    // actions too, so the keys work while no menu is open.
    Action_SaveList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Action_PrintList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    Action_Exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    Action_Help->setShortcut(QKeySequence(Qt::Key_F1));
    addActions({Action_SaveList, Action_PrintList, Action_Exit, Action_Help});

    connect(Action_SaveList, &QAction::triggered, this, &TFormMain::mmFileSaveClick);
    connect(Action_PrintList, &QAction::triggered, this, &TFormMain::mmPrintListClick);
    connect(Action_Exit, &QAction::triggered, this, &TFormMain::mmFileExitClick);
    connect(Action_Help, &QAction::triggered, this, &TFormMain::Help1Click);
    connect(Action_About, &QAction::triggered, this, &TFormMain::mmAboutClick);
}

void TFormMain::CreateSearchArea() {
    WordInputLabel = new QLabel(QStringLiteral("For your word:"), this);
    WordInputLabel->setObjectName(QStringLiteral("WordInputLabel"));
    WordInputLabel->setTextFormat(Qt::PlainText);
    WordInputLabel->setGeometry(8, 32, 241, 15);

    WordInput = new QLineEdit(this);
    WordInput->setObjectName(QStringLiteral("WordInput"));
    WordInput->setGeometry(8, 48, 241, 21);
    WordInput->setFrame(false);
    WordInput->installEventFilter(this);
    WordInputLabel->setBuddy(WordInput);

    // A one-column table without headers or grid, so it looks and behaves
    // as a list. Unlike a list view it keeps no layout per row: with one
    // fixed row height, adding rows to a list of millions or reordering them
    // costs nothing to lay out, and the rows found so far can be shown all
    // through a long scan.
    Results = new QTableView(this);
    Results->setObjectName(QStringLiteral("Results"));
    Results->setGeometry(8, 80, 241, 225);
    Results->setFrameShape(QFrame::NoFrame);
    Results->setShowGrid(false);
    Results->setWordWrap(false);
    Results->setTabKeyNavigation(false);
    Results->setCornerButtonEnabled(false);
    Results->horizontalHeader()->hide();
    Results->horizontalHeader()->setStretchLastSection(true);
    Results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView* rows = Results->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(ResultsItemHeight);
    rows->setDefaultSectionSize(ResultsItemHeight);
    Results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Results->setSelectionBehavior(QAbstractItemView::SelectRows);
    Results->setSelectionMode(QAbstractItemView::SingleSelection);
    Results->setModel(Model);
    Results->setContextMenuPolicy(Qt::CustomContextMenu);
    Results->viewport()->installEventFilter(this);

    NumberWords = new QLabel(this);
    NumberWords->setObjectName(QStringLiteral("NumberWords"));
    NumberWords->setTextFormat(Qt::PlainText);
    NumberWords->setGeometry(8, 312, 241, 17);

    GS = new TImage(this);
    GS->setObjectName(QStringLiteral("GS"));
    GS->setGeometry(260, 80, 225, 249);
    GS->setScaledContents(true);
    GS->setCursor(Qt::PointingHandCursor);
    GS->setToolTipDuration(HintDisplayMs);
    GS->OnClick = [this] { GSClick(); };
}

void TFormMain::CreateDictionaryArea() {
    StaticText1 = new QLabel(QStringLiteral("Choose Dictionary:"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setTextFormat(Qt::PlainText);
    StaticText1->setGeometry(260, 28, 114, 20);

    EditDicFileName = new TPathEdit(this);
    EditDicFileName->setObjectName(QStringLiteral("EditDicFileName"));
    EditDicFileName->setGeometry(260, 48, 201, 21);
    EditDicFileName->setFrame(false);
    EditDicFileName->setLayoutDirection(Qt::LeftToRight);
    EditDicFileName->setToolTipDuration(HintDisplayMs);
    // The caption names the field for screen readers.
    StaticText1->setBuddy(EditDicFileName);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setGeometry(464, 48, 21, 21);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::TabFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFormMain::SpeedButton1Click);

    SDResults.DefaultSuffix = QStringLiteral("txt");
}

void TFormMain::CreateResultsPopup() {
    PMResults = new QMenu(this);
    PMResults->setObjectName(QStringLiteral("PMResults"));
    PMResults->setFont(font());
    CopyItem = new QAction(QStringLiteral("Copy Item"), this);
    CopyItem->setObjectName(QStringLiteral("CopyItem"));
    // Ctrl+C in the list copies its selected row, as Copy Item does.
    CopyItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    CopyItem->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Results->addAction(CopyItem);
    PMResults->addAction(CopyItem);
    FindWordsItem = new QAction(this);
    FindWordsItem->setObjectName(QStringLiteral("FindWordsItem"));
    PMResults->addAction(FindWordsItem);
    MeaningItem = new QAction(this);
    MeaningItem->setObjectName(QStringLiteral("MeaningItem"));
    PMResults->addAction(MeaningItem);
    connect(MeaningItem, &QAction::triggered, this, &TFormMain::MeaningItemClick);
    MeaningPane = new TMeaningPane(this);
    MeaningPane->hide();
    connect(Results->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormMain::ShowSelectedMeaning);
    connect(CopyItem, &QAction::triggered, this, &TFormMain::CopyItemClick);
    connect(FindWordsItem, &QAction::triggered, this, &TFormMain::FindWordsItemClick);
    connect(Results, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        FindWordsItem->setEnabled(SelectedWord().has_value());
        MeaningItem->setEnabled(SelectedWord().has_value());
        PopupRow = Results->currentIndex();
        PMResults->popup(Results->viewport()->mapToGlobal(at));
    });
    // The menu closes before its command runs: the row it was opened on is
    // kept until then.
    connect(PMResults, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] { PopupRow = QPersistentModelIndex(); });
    });
}

void TFormMain::FormCreate() {
    RefreshLanguage();
    AppDir = PathBytes(QCoreApplication::applicationDirPath()) + '/';
    setWindowTitle(QString::fromLatin1(ProgramTitle));
    SetApplicationTitle(ProgramTitle);
    ShowLook(false);
    ODDic.Directory = QCoreApplication::applicationDirPath();
    LoadDictionaryChoice();
    if (!dynamic_cast<THintTimingStyle*>(QApplication::style())) {
        QApplication::setStyle(new THintTimingStyle);
    }
}

void TFormMain::RefreshLanguage() {
    // A new language changes the words of the count line, not its number.
    LoadCountTexts();
    ShowCountLine(static_cast<std::int64_t>(Model->Count()));
    WordInputLabel->setText(DisplayText(Msg(msgWordInputCaption)));
    StaticText1->setText(DisplayText(Msg(msgDicCaption)));
    // The dictionary caption takes the width of its text, growing to the
    // right up to the window's edge.
    StaticText1->resize(std::min(StaticText1->sizeHint().width(), width() - StaticText1->x()),
                        StaticText1->height());
    Action_SaveList->setText(DisplayText(Msg(msgSaveListCaption)));
    Action_PrintList->setText(DisplayText(Msg(msgPrintListCaption)));
    Action_Exit->setText(DisplayText(Msg(msgExitCaption)));
    Action_Help->setText(DisplayText(Msg(msgHelpCaption)));
    Action_About->setText(DisplayText(Msg(msgAboutCaption)));
    FileMenu->menuAction()->setText(DisplayText(Msg(msgFileMenuCaption)));
    ViewMenu->menuAction()->setText(DisplayText(Msg(msgViewMenuCaption)));
    HelpMenu->menuAction()->setText(DisplayText(Msg(msgHelpMenuCaption)));
    LanguagesMenu->menuAction()->setText(DisplayText(Msg(msgLanguages)));
    CopyItem->setText(DisplayText(Msg(msgCopyItemCaption)));
    FindWordsItem->setText(DisplayText(Msg(amsgFindWordsCaption)));
    MeaningItem->setText(DisplayText(Msg(amsgMeaningItem)));
    MeaningPane->RefreshLanguage();
    Action_SearchOptions->setText(DisplayText(Msg(amsgSearchOptionsCaption)));
    DictionariesMenu->menuAction()->setText(DisplayText(Msg(amsgDictionariesCaption)));
    Results->setAccessibleName(DisplayText(Msg(amsgResultsName)));
    SDResults.Filter = DisplayText(Msg(amsgTextFilesFilter)) + QStringLiteral(" (*.txt);;") +
                       DisplayText(Msg(amsgAnyFileFilter)) + QStringLiteral(" (*)");
    SearchOptionsPanel->RefreshLanguage();
    ShowResultsTable();
    GS->setToolTip(DisplayText(Msg(msgGo)));
    // Screen readers hear what a click does now.
    GS->setAccessibleName(DisplayText(Msg(SearchRequested ? msgStop : msgGo)));
    LoadQtTexts();
}

// The file dialogs and the buttons of the boxes are Qt's, with Qt's own
// translations: the language file names its locale (Locale=de in
// [LangOptions]), and without one they stay English.
void TFormMain::LoadQtTexts() {
    QCoreApplication::removeTranslator(QtTexts);
    if (!LanguageEngine) {
        return;
    }
    const TLang language = LanguageEngine->FindLanguage(LanguageEngine->CurrentLangID);
    const std::string locale =
        TIniFile::Load(language.FileName).ReadLast("LangOptions", "Locale").value_or("");
    if (!locale.empty() &&
        QtTexts->load(QLocale(QString::fromStdString(locale)), QStringLiteral("qt"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(QtTexts);
    }
}

void TFormMain::LoadCountTexts() {
    CountLocale = QLocale::c();
    for (std::optional<std::string>& text : CountSingular) {
        text.reset();
    }
    if (!LanguageEngine) {
        return;
    }
    try {
        const TIniFile file =
            TIniFile::Load(LanguageEngine->FindLanguage(LanguageEngine->CurrentLangID).FileName);
        const std::string locale = file.ReadLast("LangOptions", "Locale").value_or("");
        if (!locale.empty()) {
            CountLocale = QLocale(QString::fromStdString(locale));
        }
        for (int i = 0; i < smsgCount; ++i) {
            CountSingular[i] = file.ReadLast("Messages", SingularMessageKeys[i]);
        }
    } catch (const std::exception&) {
        // An unreadable file was reported by the language engine already.
    }
}

void TFormMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!Centred) {
        Centred = true;
        if (const QScreen* where = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(where->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

// ---------------------------------------------------------------------------
// The dictionary scan's host

std::string TFormMain::ReadSourceWord() {
    return ToBytes(WordInput->text());
}

void TFormMain::ClearResults() {
    if (PhraseScan) {
        Model->ClearForPhrases();
    } else {
        Model->Clear();
    }
    if (OptionsShown()) {
        ShowResultsTable();
    }
    // The view lays itself out again only later, and until then it keeps the
    // old list's scroll position for the rows that come in meanwhile.
    Results->scrollToTop();
    Pacing.ListCleared();
}

void TFormMain::AddResult(std::string_view word) {
    if (!Pacing.Stale()) {
        Model->Add(word);
    }
}

void TFormMain::AddResults(std::string_view lines) {
    if (!Pacing.Stale()) {
        Model->AddLines(lines);
    }
}

// A scan stopped and started again within one event pump runs the new scan
// inside the old one's pump; the old one then only finishes its last line,
// and its count must not replace the new one's.
void TFormMain::ShowWordCount(std::int64_t n) {
    if (!Pacing.Stale()) {
        ShowCountLine(n);
    }
}

// "There are 12,345 words in list": phrases are counted as phrases, and one
// takes the singular where the language gives it.
void TFormMain::ShowCountLine(std::int64_t n) {
    const bool phrases = Model->PhraseRows();
    const auto half = [this, n](TSingularMessage one, const std::string& many) {
        const std::optional<std::string>& singular = CountSingular[one];
        return DisplayText(n == 1 && singular ? *singular : many);
    };
    const QString first =
        phrases ? half(smsgPhrases1One, Msg(amsgPhrases1)) : half(smsgWords1One, Msg(msgWords1));
    const QString second =
        phrases ? half(smsgPhrases2One, Msg(amsgPhrases2)) : half(smsgWords2One, Msg(msgWords2));
    NumberWords->setText(first + QLatin1Char(' ') + CountLocale.toString(qlonglong(n)) +
                         QLatin1Char(' ') + second);
}

// The count line changes every 1000 lines (or 4 MiB) and the list's rows with
// every merge; painting them that often would cost a scan more time than
// reading the dictionary, so during a scan they repaint only when the pacing
// says so. The list's scroll bar, cheap to paint, is left alone: held back
// with the rows, it would not show at all while they change.
bool TFormMain::ProcessMessages() {
    const bool listWasEmpty = Model->rowCount() == 0;
    PublishResults(false);
    // The first rows of a list show at once, whenever the last paint was.
    const bool firstRows = listWasEmpty && Model->rowCount() > 0;
    const bool paint = Pacing.PaintDue() || firstRows;
    if (paint) {
        SetScanPainting(true);
    }
    QCoreApplication::processEvents();
    if (firstRows) { // the view lays the new rows out in one pass, paints them in the next
        QCoreApplication::processEvents();
    }
    if (paint && Pacing.Running()) {
        SetScanPainting(false);
    }
    return SearchRequested;
}

// A modal window opened inside a scan's event pump holds the scan; the list
// and the count must still repaint when that window uncovers them.
bool TFormMain::event(QEvent* event) {
    if (event->type() == QEvent::WindowBlocked) {
        SetScanPainting(true);
    }
    return QWidget::event(event);
}

void TFormMain::SetScanPainting(bool enabled) {
    NumberWords->setUpdatesEnabled(enabled);
    Results->viewport()->setUpdatesEnabled(enabled);
}

// The view only ever sees the merged, sorted part of the hits.
void TFormMain::PublishResults(bool force) {
    Pacing.Merge(Model->PendingCount(), force, [this] { Model->Publish(); });
}

// ---------------------------------------------------------------------------
// Search control

void TFormMain::GSClick() {
    if (!EditDicFileNameExit()) {
        return;
    }
    SearchRequested = !SearchRequested;
    GoProcess();
}

void TFormMain::WordInputKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        GSClick();
    }
}

void TFormMain::GoProcess() {
    if (WordInput->text().isEmpty()) {
        SearchRequested = false;
    }
    if (SearchRequested && OptionsShown() && !OptionsAccepted()) {
        SearchRequested = false;
    }
    if (SearchRequested) {
        ShowLook(true);
        RunScan();
        WordInput->setFocus();
    } else {
        ShowLook(false);
    }
}

void TFormMain::RunScan() {
    Pacing.ScanStarted();
    SetScanPainting(false);
    const auto ended = qScopeGuard([this] {
        SetScanPainting(true);
        PublishResults(true);
        if (Pacing.ScanEnded()) {
            TerminateApplication();
        }
    });
    RememberSearchedDictionary();
    try {
        if (OptionsShown()) {
            SearchWithOptions();
        } else {
            ListedSearch = TSearchOptions(); // the designed search: bytes
            LastDone = SearchWords(DictFileName, *this);
        }
    } catch (const EInOutError& error) {
        // The error box names the file it is about.
        throw EInOutError(error.ErrorCode, std::string(error.what()) + ": \"" + DictFileName + '"');
    }
    // The search ended or was stopped: the window takes its idle look
    // before it shows the last rows.
    SearchRequested = false;
    ShowLook(false);
}

void TFormMain::ShowLook(bool searching) {
    // Disabling the focused word field would pass the focus on to the path
    // field, and keys typed during the scan would replace the path. The
    // window itself holds the focus instead (Escape stops the scan there),
    // until the scan gives it back to the word field.
    if (searching) {
        setFocus(Qt::OtherFocusReason);
    }
    WordInput->setEnabled(!searching);
    Results->setEnabled(!searching);
    GS->setPixmap(
        TransparentPicture(searching ? QStringLiteral(":/Stop.png") : QStringLiteral(":/Go.png")));
    GS->setToolTip(DisplayText(Msg(searching ? msgStop : msgGo)));
    GS->setAccessibleName(DisplayText(Msg(searching ? msgStop : msgGo)));
}

// The path field holds a path set into it from its start, as a native edit
// does (too long for the field, it shows with its middle left out while it
// is not being edited), and repeats it in full in its hint.
void TFormMain::ShowPath(const QString& path) {
    EditDicFileName->setText(path);
    EditDicFileName->setCursorPosition(0);
    EditDicFileName->setToolTip(path);
}

bool TFormMain::EditDicFileNameExit() {
    const QString path = EditDicFileName->text();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        DictionaryTyped(path);
        DictFileName = PathBytes(path);
        EditDicFileName->setToolTip(path);
        return true;
    }
    if (!path.isEmpty() && QFileInfo(path).isDir()) {
        Inform(DisplayText(Msg(amsgDictionaryIsFolder)) + QLatin1Char('\n') + path);
    } else {
        Inform(DisplayText(Msg(msgOtherNameForDicFile)));
    }
    EditDicFileName->setText(PathText(DictFileName));
    EditDicFileName->setCursorPosition(0);
    return false;
}

void TFormMain::SpeedButton1Click() {
    Seams::TFileDialogRequest request;
    request.Directory = ChooserFolder();
    request.Filter = ODDic.Filter;
    const QString path = Seams::GetOpenFileName(this, request);
    if (path.isEmpty()) {
        return;
    }
    DictFileName = PathBytes(path);
    ShowPath(path);
    ODDic.Directory = QFileInfo(path).absolutePath();
    DictionaryChosen(path);
}

// ---------------------------------------------------------------------------
// Exit

void TFormMain::mmFileExitClick() {
    if (Pacing.EndRequested()) {
        TerminateApplication();
    }
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // A scan is never cut short: the window stays up and usable, and the
    // program ends once the scan has ended.
    if (!Pacing.EndRequested()) {
        event->ignore();
        return;
    }
    event->accept();
    TerminateApplication();
}

// ---------------------------------------------------------------------------
// Keys and mouse

// Escape during a search stops it as a click on the Stop picture does; keys
// that no control of the window took end up here.
void TFormMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && SearchRequested) {
        event->accept();
        GSClick();
        return;
    }
    // Enter in a field (which passes it on) starts the search, as in the
    // word field; on "..." it opens the chooser.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QWidget* focused = QApplication::focusWidget();
    if (enter && focused == SpeedButton1) {
        event->accept();
        SpeedButton1->click();
        return;
    }
    if (enter && !SearchRequested &&
        (focused == EditDicFileName || SearchOptionsPanel->isAncestorOf(focused))) {
        event->accept();
        GSClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == WordInput && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        WordInputKeyDown(key);
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    // A right click selects the row under the mouse before the popup menu
    // opens, so its commands act on the row the user pointed at.
    if (watched == Results->viewport() &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        const QModelIndex pointed =
            Results->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (pointed.isValid()) {
            Results->setCurrentIndex(pointed.siblingAtColumn(0));
            Results->setFocus(Qt::MouseFocusReason);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Copy Item

// The entry as the list shows it: the clipboard, like the list, takes 8-bit
// text up to its first zero byte.
std::optional<QString> TFormMain::SelectedWord() const {
    const QModelIndexList selected = Results->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return selected.constFirst().siblingAtColumn(0).data(Qt::DisplayRole).toString();
}

void TFormMain::MeaningItemClick() {
    const std::optional<QString> word =
        PopupRow.isValid()
            ? std::optional<QString>(
                  QModelIndex(PopupRow).siblingAtColumn(0).data(Qt::DisplayRole).toString())
            : SelectedWord();
    if (!word) {
        return;
    }
    MeaningPane->ShowWord(*word, DictFileName);
    MeaningPane->show();
    MeaningPane->raise();
}

void TFormMain::ShowSelectedMeaning() {
    if (!MeaningPane->isVisible()) {
        return;
    }
    if (const std::optional<QString> word = SelectedWord()) {
        MeaningPane->ShowWord(*word, DictFileName);
    }
}

// From the list's pop-up menu it copies the row the menu was opened on,
// wherever the focus went meanwhile; else (Ctrl+C) the selected row of the
// focused list.
void TFormMain::CopyItemClick() {
    std::optional<QString> word;
    if (PopupRow.isValid()) {
        word = QModelIndex(PopupRow).siblingAtColumn(0).data(Qt::DisplayRole).toString();
    } else if (Results->hasFocus()) {
        word = SelectedWord();
    }
    if (!word) {
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return;
    }
    clipboard->setText(*word);
}

// The selected row becomes the source word, and the search runs as Enter in
// the word field would run it.
void TFormMain::FindWordsItemClick() {
    const std::optional<QString> word = SelectedWord();
    if (!word || SearchRequested) {
        return;
    }
    WordInput->setText(*word);
    GSClick();
}

// ---------------------------------------------------------------------------
// Language menu

void TFormMain::ActionMainMenuBar1Popup() {
    // The window owns the language actions; deleting one takes its entry out
    // of the submenu.
    const QList<QAction*> old = LanguagesMenu->actions();
    for (QAction* action : old) {
        delete action;
    }
    LanguagesMenu->clear();
    TLangList languages;
    std::int32_t current = 0;
    if (LanguageEngine) {
        languages = LanguageEngine->LangList;
        current = LanguageEngine->CurrentLangID;
    }
    for (const TLang& language : languages) {
        auto* action = new QAction(DisplayText(language.Name), this);
        action->setObjectName(QStringLiteral("LanguageAction"));
        action->setData(language.ID);
        action->setCheckable(true);
        action->setChecked(language.ID == current);
        action->setActionGroup(LanguageGroup);
        connect(action, &QAction::triggered, this, [this, action] { SetLanguagesClick(action); });
        LanguagesMenu->addAction(action);
    }
    LanguagesMenu->menuAction()->setEnabled(!languages.empty());
}

void TFormMain::SetLanguagesClick(QAction* sender) {
    LanguageEngine->SetLanguage(sender->data().toInt());
    RefreshLanguage();
    ProposeDictionary();
    TellStoreNotice();
}

// Language files that could not be read are named, with what is shown
// instead. The choice of language stays in force for this run; the user
// learns that the next start will not know it, and why.
void TFormMain::TellStoreNotice() {
    if (!LanguageEngine) {
        return;
    }
    for (const std::string& notice :
         {LanguageEngine->TakeReadNotice(), LanguageEngine->TakeStoreNotice()}) {
        if (!notice.empty()) {
            ShowException(std::runtime_error(notice));
        }
    }
}

// ---------------------------------------------------------------------------
// Help and About

// Few Linux desktops have a program for compiled help. When the desktop says
// it could not open Help.chm, the same pages open as HTML in the browser;
// when that fails too, the user is told which files could not be opened.
// Only existing files of an absolute folder are handed over, as file://
// URLs: an InstallDir such as "https://evil.example" must never reach the
// desktop as a web address.
void TFormMain::Help1Click() {
    const std::string folder = GetInstallDir();
    const QString help = PathText(folder + "/Help.chm");
    const QString pages = PathText(folder + "/help/index.html");
    const bool absolute = !folder.empty() && folder[0] == '/';
    const auto openable = [absolute](const QString& path) {
        return absolute && QFileInfo(path).isFile();
    };
    const auto tell = [this, help, pages] { Inform(HelpNotOpenedText.arg(help, pages)); };
    const auto openPages = [this, pages, openable, tell] {
        if (!openable(pages)) {
            tell();
            return;
        }
        Seams::OpenDocument(this, QUrl::fromLocalFile(pages), [tell](bool opened) {
            if (!opened) {
                tell();
            }
        });
    };
    if (!openable(help)) {
        openPages();
        return;
    }
    Seams::OpenDocument(this, QUrl::fromLocalFile(help), [openPages](bool opened) {
        if (!opened) {
            openPages();
        }
    });
}

void TFormMain::mmAboutClick() {
    TFormAbout about(this);
    about.exec();
}

void TFormMain::Inform(const QString& text) {
    Seams::TMessageBoxRequest box;
    box.Kind = Seams::TBoxKind::Information;
    box.Owner = this;
    box.Caption = DisplayText(ApplicationTitle());
    box.Text = text;
    Seams::ShowMessageBox(box);
}
