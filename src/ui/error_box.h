#pragma once

#include <QString>

class QWidget;

// Shows `text` in a modal box with the caption "Error", no icon and one OK button, over
// `owner` (or on its own when `owner` is null), and returns when the user closed it.
void ShowErrorBox(QWidget* owner, const QString& text);
