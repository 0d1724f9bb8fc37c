#pragma once

#include <QString>

class QWidget;
class TDesktopServices;

// The name of the program's help page, an HTML file shipped in the data folder.
inline constexpr char kHelpFile[] = "vorkalin-help.html";

// The help page's path: kHelpFile in the current directory when it is a file there, else in
// `dataFolder` when it is a file there, else an empty string.
QString FindHelpFile(const QString& dataFolder);

// Opens the help page with the desktop's default application for it. When FindHelpFile finds
// none, shows a modal box owned by `owner` with the caption "Error", one OK button and a text
// naming the file; nothing is opened then. Whether the desktop opened the page is not reported.
void ShowHelp(QWidget* owner, TDesktopServices& desktop, const QString& dataFolder);
