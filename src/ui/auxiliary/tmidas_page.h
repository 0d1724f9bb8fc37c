#pragma once

#include <QHash>
#include <QWidget>

class QComboBox;
class QLabel;
class lpMIDASPlayer;
struct TBinaryConfig;

// The Options sheet's "MIDAS Subsystem" page, laid out from the DLG_2 table (149 x 141 dialog
// units, Verdana 8): three drop-down lists for the output options of the settings record,
// 100 QualityIndex ("16Bit Stereo", "16Bit Mono", "8Bit Stereo", "8Bit Mono"), 101 MixRateIndex
// ("44100 Hz", "33075 Hz", "22050 Hz", "11025 Hz", "8000 Hz") and 102 FilterIndex ("More",
// "None", "Less"), where an item's position is the stored index, and the text 107 with the sound
// library's version, "MIDAS library V" followed by the library's version string; its tooltip,
// "Sound output: " followed by the output's name and version, names what puts the sound out
// (no tooltip when the library does not say).
//
// The page is set up the first time it shows (or when SetupWindow is called): the lists get
// their items and select the stored indexes (an index outside a list selects nothing), and the
// versions are asked of the player's library. Apply stores the selected indexes (-1 for a list
// without a selection). A page that was never set up changes nothing. User-interface thread
// only.
class TMIDASPage : public QWidget {
    Q_OBJECT

public:
    TMIDASPage(lpMIDASPlayer& player, TBinaryConfig& config, QWidget* parent = nullptr);

    // Fills the lists and the version text and marks the page as set up.
    void SetupWindow();
    // Stores the selected indexes into the settings.
    void Apply();
    bool IsSetUp() const { return SetUp_; }

    // The drop-down list with the given id, or null.
    QComboBox* ComboBox(int id) const;
    // The version text (control 107), with the output's version as its tooltip.
    QLabel* VersionText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    lpMIDASPlayer& Player_;
    TBinaryConfig& Config_;
    QHash<int, QWidget*> Controls_;
    bool SetUp_ = false;
};
