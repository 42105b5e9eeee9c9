// Save list and Print list of the main window.

#include "UnitMain.h"

void TFormMain::mmFileSaveClick()
{
}

void TFormMain::mmPrintListClick()
{
}
