#pragma once

#include <QIcon>
#include <QPixmap>

// The program's images, compiled into it from resources.qrc under the prefix ":/icons".
//
// Every icon resource exists as a 16x16 and a 32x32 image, named by the icon's name and its
// size: ":/icons/ICO_PLAY_16", ":/icons/ICO_PLAY_32". The icon names are ICO_MAIN, ICO_SMALL,
// ICO_PLAY, ICO_NOTHING, ICO_BUTTON_PLAY, ICO_BUTTON_STOP, ICO_BUTTON_FORWARD,
// ICO_BUTTON_BACKWARD, ICO_BUTTON_FFORWARD, ICO_BUTTON_FBACKWARD and ICO_BUTTON_AUTO. The
// playlist picture strip ":/icons/BMP_MODULE" is 48x16: three 16x16 pictures side by side on a
// white (0xFFFFFF) background.
//
// The images are registered when the program starts; linking the `resources` library is all
// a program needs. Call these functions on the user-interface thread once a QGuiApplication
// exists.

// The number of pictures in the playlist picture strip, and their width and height.
constexpr int kModuleStripPictureCount = 3;
constexpr int kModuleStripPictureSize = 16;

// The icon resource `name` (for example "ICO_PLAY") holding both its 16x16 and its 32x32
// image, so each place that shows it gets the size that fits. An unknown or null name gives a
// null icon.
QIcon ProgramIcon(const char* name);

// Picture `index` of the playlist picture strip BMP_MODULE, 16x16, its white background made
// transparent: 0 a module document with a loudspeaker, 1 the same document with a red "play"
// triangle, 2 a yellow folder. Any other index gives a null pixmap.
QPixmap ModuleStripPicture(int index);
