// The dictionaries of the main window: the one the interface's language
// proposes, File > Dictionaries (the dictionaries shipped beside the program,
// the system's word lists, the last chosen), and what the settings store
// keeps of them for the next start.

#include "UnitMain/UnitMain.h"

#include "UnitMain/PathText.h"
#include "UnitMain/SearchOptionsPanel.h"
#include "UnitMain/WordLists.h"
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_Data/Unit_IniFiles.h"
#include "Unit_SysUtils/Unit_Settings.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"
#include "platform/Application.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace {

// The dictionary every language without one of its own proposes.
const char* const DefaultDictionary = "Dict_eng.txt";
// A path the store keeps; nothing when it is missing, empty or not a
// string.
std::optional<std::string> ReadStoredPath(const TSetting& setting) {
    std::string path = ReadSettingText(setting);
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

std::vector<QString> ReadRecentDictionaries() {
    std::vector<QString> recent;
    for (const TSetting& setting : Settings::RecentDictionaries) {
        if (const auto path = ReadStoredPath(setting)) {
            const QString text = PathText(*path);
            if (std::find(recent.begin(), recent.end(), text) == recent.end()) {
                recent.push_back(text);
            }
        }
    }
    return recent;
}

// A value of the language file's [LangOptions]; a file that cannot be read
// proposes nothing, as the language engine has said why already.
std::string LanguageOption(const std::string& languageFile, const char* key) {
    try {
        return TIniFile::Load(languageFile).ReadLast("LangOptions", key).value_or("");
    } catch (const std::exception&) {
        return {};
    }
}

std::string CurrentLanguageFile() {
    if (!LanguageEngine) {
        return {};
    }
    return LanguageEngine->FindLanguage(LanguageEngine->CurrentLangID).FileName;
}

// A name of a file in the program's folder, never a path elsewhere.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// A dictionary a language may propose: a regular file whose real path lies
// in the program's folder. A link placed there must not hand any other file
// to a search the user never chose it for.
bool IsProgramDictionary(const std::string& name) {
    if (!IsPlainFileName(name)) {
        return false;
    }
    const QFileInfo file(PathText(AppDir + name));
    const QString real = file.canonicalFilePath();
    return file.isFile() && !real.isEmpty() &&
           QFileInfo(real).absolutePath() == QDir(PathText(AppDir)).canonicalPath();
}

// Menu texts show an ampersand as it is.
QString MenuText(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// Fills File > Dictionaries: headings, and entries that choose their
// dictionary, of which the current one is marked.
class TDictionaryMenuFiller {
  public:
    TDictionaryMenuFiller(QMenu* menu, QObject* owner, QString current,
                          std::function<void(const QString&)> choose);
    void Heading(const QString& caption);
    void Entry(const QString& text, const QString& path);
    // Whether an entry for path is in the menu already.
    bool Lists(const QString& path) const;

  private:
    QMenu* Menu;
    QObject* Owner; // the entries' parent, and the receiver of their clicks
    QActionGroup* Group;
    QString Current;
    std::function<void(const QString&)> Choose;
    bool Marked = false;
};

TDictionaryMenuFiller::TDictionaryMenuFiller(QMenu* menu, QObject* owner, QString current,
                                             std::function<void(const QString&)> choose)
    : Menu(menu), Owner(owner), Group(new QActionGroup(menu)), Current(std::move(current)),
      Choose(std::move(choose)) {
    // One entry is current: the menu marks it only, with no empty box at the
    // others.
    Group->setExclusive(true);
}

void TDictionaryMenuFiller::Heading(const QString& caption) {
    if (!Menu->isEmpty()) {
        Menu->addSeparator();
    }
    auto* title = new QAction(MenuText(caption), Owner);
    title->setObjectName(QStringLiteral("DictionariesHeading"));
    title->setEnabled(false);
    QFont bold = Menu->font();
    bold.setBold(true);
    title->setFont(bold);
    Menu->addAction(title);
}

void TDictionaryMenuFiller::Entry(const QString& text, const QString& path) {
    auto* action = new QAction(MenuText(text), Owner);
    action->setObjectName(QStringLiteral("DictionaryAction"));
    action->setData(path);
    action->setToolTip(path);
    action->setCheckable(true);
    action->setActionGroup(Group);
    // The current one may be listed twice (shipped and last chosen).
    if (path == Current && !Marked) {
        action->setChecked(true);
        Marked = true;
    }
    QObject::connect(action, &QAction::triggered, Owner, [choose = Choose, path] { choose(path); });
    Menu->addAction(action);
}

bool TDictionaryMenuFiller::Lists(const QString& path) const {
    const QList<QAction*> actions = Menu->actions();
    return std::any_of(actions.begin(), actions.end(), [&path](const QAction* action) {
        return action->data().toString() == path;
    });
}

void TFormMain::CreateDictionariesMenu() {
    DictionariesMenu = new QMenu(QStringLiteral("Dictionaries"), FileMenu);
    DictionariesMenu->setObjectName(QStringLiteral("DictionariesMenu"));
    DictionariesMenu->setFont(font());
    DictionariesMenu->setPalette(FileMenu->palette());
    DictionariesMenu->setToolTipsVisible(true);
    DictionariesMenu->menuAction()->setObjectName(QStringLiteral("Action_Dictionaries"));
    FileMenu->insertMenu(Action_Exit, DictionariesMenu);
    // Dictionaries come and go with packages: the entries are listed afresh
    // each time the menu opens.
    connect(DictionariesMenu, &QMenu::aboutToShow, this, &TFormMain::DictionariesMenuPopup);
}

void TFormMain::DictionariesMenuPopup() {
    // The entries belong to the window; the separators, which clear()
    // deletes, to the menu.
    QList<QAction*> old;
    for (QAction* action : DictionariesMenu->actions()) {
        if (action->parent() == this) {
            old << action;
        }
    }
    DictionariesMenu->clear();
    qDeleteAll(old);
    delete DictionariesMenu->findChild<QActionGroup*>();

    TDictionaryMenuFiller fill(DictionariesMenu, this, PathText(DictFileName),
                               [this](const QString& path) { ChooseDictionary(path); });
    AddShippedDictionaries(fill);
    const std::vector<TWordList> lists = InstalledWordLists();
    if (!lists.empty()) {
        fill.Heading(DisplayText(Msg(amsgWordListsCaption)));
    }
    for (const TWordList& list : lists) {
        fill.Entry(QStringLiteral("%1 (%2)").arg(list.Name, QFileInfo(list.Path).fileName()),
                   list.Path);
    }
    // The last chosen, less those listed above already.
    std::vector<QString> recent = ReadRecentDictionaries();
    recent.erase(std::remove_if(recent.begin(), recent.end(),
                                [&fill](const QString& path) { return fill.Lists(path); }),
                 recent.end());
    if (!recent.empty()) {
        fill.Heading(DisplayText(Msg(amsgRecentDictionariesCaption)));
    }
    for (const QString& path : recent) {
        fill.Entry(path, path);
    }
}

// Shipped: in the order of the languages that propose them, named by the
// language, then any other by its file name.
void TFormMain::AddShippedDictionaries(TDictionaryMenuFiller& fill) const {
    const QDir programFolder(PathText(AppDir));
    QStringList shipped = programFolder.entryList({QStringLiteral("Dict_*.txt")},
                                                  QDir::Files | QDir::Readable, QDir::Name);
    std::vector<std::pair<QString, QString>> named; // file name, language
    if (LanguageEngine) {
        for (const TLang& language : LanguageEngine->LangList) {
            const QString file = PathText(LanguageOption(language.FileName, "Dictionary"));
            if (shipped.contains(file) &&
                std::none_of(named.begin(), named.end(),
                             [&](const auto& seen) { return seen.first == file; })) {
                named.emplace_back(file, DisplayText(language.Name));
            }
        }
    }
    if (!shipped.isEmpty()) {
        fill.Heading(DisplayText(Msg(amsgShippedDictionariesCaption)));
    }
    for (const auto& [file, language] : named) {
        fill.Entry(QStringLiteral("%1 (%2)").arg(language, file), programFolder.filePath(file));
        shipped.removeAll(file);
    }
    for (const QString& file : shipped) {
        fill.Entry(file, programFolder.filePath(file));
    }
}

void TFormMain::ChooseDictionary(const QString& path) {
    DictFileName = PathBytes(path);
    ShowPath(path);
    DictionaryChosen(path);
}

void TFormMain::DictionaryChosen(const QString& path) {
    DictionaryByUser = true;
    std::vector<QString> recent = ReadRecentDictionaries();
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    recent.resize(std::min(recent.size(), std::size(Settings::RecentDictionaries)));
    for (std::size_t i = 0; i < recent.size(); ++i) {
        WriteSettingText(Settings::RecentDictionaries[i], PathBytes(recent[i]));
    }
}

void TFormMain::DictionaryTyped(const QString& path) {
    if (!EditDicFileName->isModified()) {
        return;
    }
    EditDicFileName->setModified(false);
    if (PathBytes(path) != DictFileName) {
        DictionaryChosen(path);
    }
}

bool TFormMain::UserChoseDictionary() const {
    // A path typed and not yet searched counts as chosen too: a change of
    // language must not wipe it out.
    return DictionaryByUser || EditDicFileName->isModified();
}

void TFormMain::LoadDictionaryChoice() {
    // The remembered path is shown as it is, never looked at here: it may lie
    // on a mount that no longer answers, and a look would hold the window
    // back for good. Go checks it as it checks any path.
    if (ReadSetting(Settings::LastDictionaryChosen) == 1) {
        if (const auto path = ReadStoredPath(Settings::LastDictionary)) {
            DictionaryByUser = true;
            DictFileName = *path;
            ShowPath(PathText(DictFileName));
            return;
        }
    }
    ProposeDictionary();
}

void TFormMain::ProposeDictionary() {
    if (UserChoseDictionary()) {
        return;
    }
    const std::string languageFile = CurrentLanguageFile();
    const std::string own = LanguageOption(languageFile, "Dictionary");
    DictFileName = AppDir + DefaultDictionary;
    if (IsProgramDictionary(own)) {
        DictFileName = AppDir + own;
    }
    ShowPath(PathText(DictFileName));
    if (OptionsShown()) {
        const std::string alphabet = LanguageOption(languageFile, "Alphabet");
        if (!alphabet.empty()) {
            ProposeAlphabet(alphabet);
        }
    }
}

void TFormMain::ProposeAlphabet(const std::string& name) {
    // An alphabet that is not installed, or a choice of the user, leaves the
    // letters as they are.
    if (SearchOptionsPanel->LettersChosen()) {
        return;
    }
    SearchOptionsPanel->SelectAlphabet(QString::fromUtf8(name));
}

void TFormMain::RememberSearchedDictionary() {
    WriteSettingText(Settings::LastDictionary, DictFileName);
    WriteSetting(Settings::LastDictionaryChosen, DictionaryByUser ? 1 : 0);
}

QString TFormMain::ChooserFolder() const {
    const QFileInfo dictionary(PathText(DictFileName));
    if (dictionary.absoluteDir().exists()) {
        return dictionary.absolutePath();
    }
    return ODDic.Directory;
}
