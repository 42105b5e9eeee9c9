// Save list and Print list of the main window.

#include "UnitMain/UnitMain.h"

#include "UnitMain/ListWriter.h"
#include "UnitMain/PrintLayout.h"
#include "UnitMain/ResultsModel.h"
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "platform/Application.h"
#include "platform/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>
#include <string>
#include <vector>

namespace {

// A copy of the list as it stands, in the order shown; hits a running search
// has found but not yet shown are not part of it. A copy, because printing
// lets window events run, and one of them may start a new search that clears
// the list under the printer.
std::vector<std::string> ListEntries(const TResultsModel& model) {
    const std::size_t shown = static_cast<std::size_t>(model.rowCount());
    std::vector<std::string> entries;
    entries.reserve(shown);
    for (std::size_t row = 0; row < shown; ++row) {
        entries.emplace_back(model.Text(row));
    }
    return entries;
}

} // namespace

// Save list opens in the folder of the last save, else the user's documents
// folder (or home, while that does not exist): never wherever the program
// happened to be started.
void TFormMain::mmFileSaveClick() {
    Seams::TFileDialogRequest request;
    request.Directory = SDResults.Directory;
    if (request.Directory.isEmpty()) {
        request.Directory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(request.Directory).isDir()) {
            request.Directory = QDir::homePath();
        }
    }
    request.Filter = SDResults.Filter;
    request.DefaultSuffix = SDResults.DefaultSuffix;
    const QString fileName = Seams::GetSaveFileName(this, request);
    if (fileName.isEmpty()) {
        return;
    }
    SaveListToFile(fileName, ListEntries(*Model));
    SDResults.Directory = QFileInfo(fileName).absolutePath();
}

void TFormMain::mmPrintListClick() {
    Seams::TMessageBoxRequest confirm;
    confirm.Kind = Seams::TBoxKind::OkCancel;
    confirm.Owner = this;
    confirm.Caption = DisplayText(Msg(msgWarning));
    confirm.Text = DisplayText(Msg(msgPrintPrompt));
    if (!Seams::ShowMessageBox(confirm)) {
        return;
    }

    // Refused before a printer is even looked up: the running job owns it.
    if (PrintingInProgress()) {
        throw EPrinter("Printing in progress");
    }
    const std::unique_ptr<QPrinter> printer = Seams::DefaultPrinter();
    if (!printer) {
        throw EPrinter("There is no default printer currently selected");
    }
    printer->setDocName(QString());
    PrintList(*printer, ListEntries(*Model), [] { QCoreApplication::processEvents(); });
}
