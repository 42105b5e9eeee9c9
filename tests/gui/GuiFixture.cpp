#include "GuiFixture.h"

#include "UnitMain/UnitMain.h"
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"
#include "search/LetterPool.h"
#include "search/SearchWords.h"
#include "support/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

TTestLanguage FullTestLanguage(int id, const std::string& name) {
    TTestLanguage language;
    language.ID = id;
    language.Name = name;
    for (int m = 0; m < MessageCount; ++m) {
        const std::string key = MessageEntries[m].Key;
        if (m == msgOtherNameForDicFile) {
            language.Messages["OtherNameForDicFile1"] = name + " no such file";
            language.Messages["OtherNameForDicFile2"] = name + " choose another";
        } else {
            language.Messages[key] = name + " " + key;
        }
    }
    return language;
}

TGuiFixture::TGuiFixture() {
    for (const char* folder : {"config", "install"})
        QDir().mkpath(Path(QString::fromLatin1(folder)));
    Seams::Hooks().MessageBox = [this](const Seams::TMessageBoxRequest& box) {
        Boxes.push_back(box);
        return NextAnswer;
    };
    Seams::Hooks().OpenUrl = [this](const QUrl& url) { OpenedUrls.append(url); };
    Seams::Hooks().OpenDocument = [this](const QString& path) {
        OpenedDocuments.append(path);
        return !UnopenableDocuments.contains(path);
    };
}

TGuiFixture::~TGuiFixture() {
    Stop();
}

QString TGuiFixture::Path(const QString& name) const {
    return QFile::decodeName(QByteArray::fromStdString(Root.Path())) + QLatin1Char('/') + name;
}

QString TGuiFixture::WriteFile(const QString& name, const QByteArray& bytes) const {
    const QString path = Path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(path));
    return path;
}

void TGuiFixture::RegisterInstallDir(const QString& folder) const {
    QDir().mkpath(Path(QStringLiteral("config/Zembrava")));
    WriteFile(QStringLiteral("config/Zembrava/VORTELLO.reg"),
              QByteArray::fromStdString(StoreFileText(
                  "\"InstallDir\"=\"" + QFile::encodeName(folder).toStdString() + "\"\n")));
}

void TGuiFixture::InstallLanguages(const std::vector<TTestLanguage>& languages) const {
    QByteArray list = "[Languages]\n";
    for (const TTestLanguage& language : languages) {
        const QByteArray file = "lang" + QByteArray::number(language.ID) + ".ini";
        list += "x=" + file + "\n";
        QByteArray text = "[LangOptions]\nLanguageID=" + QByteArray::number(language.ID) +
                          "\nLanguageName=" + QByteArray::fromStdString(language.Name) +
                          "\n[Messages]\n";
        for (const auto& [key, value] : language.Messages)
            text += QByteArray::fromStdString(key) + "=" + QByteArray::fromStdString(value) + "\n";
        WriteFile(QStringLiteral("install/") + QString::fromLatin1(file), text);
    }
    WriteFile(QStringLiteral("install/LangSettings.ini"), list);
}

TFormMain* TGuiFixture::Start() {
    Unit_ConstsAndStrings_Start();
    Unit_TLanguageEngine_Start();
    Started = true;
    Form = std::make_unique<TFormMain>();
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get()))
        qWarning("the main window was not exposed");
    return Form.get();
}

TFormMain* TGuiFixture::StartWith(const std::vector<TTestLanguage>& languages) {
    RegisterInstallDir(InstallDir());
    InstallLanguages(languages);
    return Start();
}

void TGuiFixture::Stop() {
    Form.reset();
    if (Started) {
        Started = false;
        UnitMain_Stop();
        Unit_TLanguageEngine_Stop();
        Unit_ConstsAndStrings_Stop();
    }
    Searching = 0;
}

QStringList ShownResults(const TFormMain& form) {
    QStringList shown;
    const QAbstractItemModel* model = form.Results->model();
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->data(model->index(row, 0)).toString();
    return shown;
}

void SearchWithEnter(TFormMain& form, const QString& dictionary, const QString& word) {
    form.EditDicFileName->setText(dictionary);
    form.WordInput->clear();
    QTest::keyClicks(form.WordInput, word);
    QTest::keyClick(form.WordInput, Qt::Key_Return);
}
