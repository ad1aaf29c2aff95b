#pragma once

class QCoreApplication;

// Qt's own texts (the buttons of message and input boxes, the print, page setup and file dialogs,
// the web view's own menus) in Chinese like the rest of the program, whatever the machine's
// locale. Gives the number of Qt's translation catalogues found and installed.
int installQtChineseTranslations(QCoreApplication &app);
