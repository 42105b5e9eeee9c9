// The vortello program: starts the units in order, runs the main window and
// stops the units in reverse order.

#include "UnitMain/UnitMain.h"
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"
#include "platform/Application.h"
#include "platform/Seams.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

namespace {

constexpr int StartUpErrorCode = 217;

// No window exists yet, so the error is reported in a plain box of its own.
// Without a screen to show it on (offscreen or minimal platform) it would
// wait for an answer that never comes; standard error always gets the text.
void ReportStartUpError(const void* where, const char* what) {
    char address[2 * sizeof(void*) + 1];
    std::snprintf(address, sizeof address, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(where)));
    const std::string text = "Runtime error " + std::to_string(StartUpErrorCode) + " at " +
                             address +
                             "\nThe interface languages could not be loaded: " + ErrorBoxText(what);
    std::fprintf(stderr, "%s\n", text.c_str());
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        return;
    }
    Seams::TMessageBoxRequest box;
    box.Kind = Seams::TBoxKind::Information;
    box.Caption = QStringLiteral("Error");
    box.Text = DisplayText(text);
    Seams::ShowMessageBox(box);
}

} // namespace

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    Unit_ConstsAndStrings_Start();
    try {
        Unit_TLanguageEngine_Start();
    } catch (const std::exception& error) {
        // The language unit has already stopped itself.
        Unit_ConstsAndStrings_Stop();
        ReportStartUpError(reinterpret_cast<const void*>(&Unit_TLanguageEngine_Start),
                           error.what());
        return StartUpErrorCode;
    }

    SetApplicationTitle(std::string());
    {
        TFormMain form;
        form.show();
        application.exec();
    }

    UnitMain_Stop();
    Unit_TLanguageEngine_Stop();
    Unit_ConstsAndStrings_Stop();
    return 0;
}
