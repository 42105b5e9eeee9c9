#include "UnitMain/WordLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

QString WordListFolder = QStringLiteral("/usr/share/dict");
QString WordListInfoFolder = QStringLiteral("/var/lib/dictionaries-common/wordlist");

namespace {

// The descriptions are in the list's own encoding (Debian's Spanish one is
// still Latin-1), which only the description itself names.
QString DescriptionText(const QByteArray& text) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8(text);
    if (utf8.hasError()) {
        return QString::fromLatin1(text);
    }
    return decoded;
}

// "deutsch (New German)" names the language in English, which the menu
// shows; a name without a description stands as it is. A variant follows
// the language after "--" ("American English -- large"), and shows as
// "American English (large)".
QString LanguageName(const QString& value) {
    QString name = value.trimmed();
    const qsizetype open = value.indexOf(QLatin1Char('('));
    const qsizetype close = value.lastIndexOf(QLatin1Char(')'));
    if (open >= 0 && close > open + 1) {
        name = value.mid(open + 1, close - open - 1).trimmed();
    }
    QStringList parts = name.split(QStringLiteral("--"));
    for (QString& part : parts) {
        part = part.trimmed();
    }
    parts.removeAll(QString());
    if (parts.size() < 2) {
        return parts.value(0, name);
    }
    const QString language = parts.takeFirst();
    return QStringLiteral("%1 (%2)").arg(language, parts.join(QStringLiteral(", ")));
}

} // namespace

std::vector<TWordList> ReadWordListInfo(const QByteArray& text, const QString& folder) {
    std::vector<TWordList> lists;
    QString name;
    QString file;
    const auto endStanza = [&] {
        // A hash name is a file name in the folder, never a path.
        if (!name.isEmpty() && !file.isEmpty() && !file.contains(QLatin1Char('/'))) {
            lists.push_back({name, folder + QLatin1Char('/') + file});
        }
        name.clear();
        file.clear();
    };
    for (const QString& line : DescriptionText(text).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            endStanza();
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            continue;
        }
        const QString field = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (field.compare(QLatin1String("Language"), Qt::CaseInsensitive) == 0) {
            name = LanguageName(value);
        } else if (field.compare(QLatin1String("Hash-Name"), Qt::CaseInsensitive) == 0) {
            file = value;
        }
    }
    endStanza();
    return lists;
}

std::vector<TWordList> InstalledWordLists() {
    std::vector<TWordList> lists;
    const QDir info(WordListInfoFolder);
    for (const QString& entry : info.entryList(QDir::Files | QDir::Readable, QDir::Name)) {
        QFile file(info.filePath(entry));
        // A description is a few lines; anything large is no description.
        if (file.size() > 65536 || !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (TWordList& list : ReadWordListInfo(file.readAll(), WordListFolder)) {
            const bool known = std::any_of(lists.begin(), lists.end(), [&](const TWordList& seen) {
                return seen.Path == list.Path;
            });
            if (!known && QFileInfo(list.Path).isFile()) {
                lists.push_back(std::move(list));
            }
        }
    }
    std::stable_sort(lists.begin(), lists.end(), [](const TWordList& a, const TWordList& b) {
        return a.Name.localeAwareCompare(b.Name) < 0;
    });
    return lists;
}
