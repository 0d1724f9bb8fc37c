#pragma once

#include <QHash>
#include <QWidget>

class QCheckBox;
struct TBinaryConfig;

// The Options sheet's "Preferences" page, laid out from the DLG_3 table (194 x 89 dialog units,
// Verdana 8): four check boxes for the on/off preferences of the settings record,
// 105 LoadNamesOnSelection, 106 WarnOnBadFile, 107 MinimizeToTray and 101 ShowSplash.
//
// The page is set up the first time it shows (or when SetupWindow is called): each box is ticked
// when its field is non-zero. Apply stores 1 for a ticked box and 0 for a clear one. A page that
// was never set up changes nothing. User-interface thread only.
class TPrefPage : public QWidget {
    Q_OBJECT

public:
    explicit TPrefPage(TBinaryConfig& config, QWidget* parent = nullptr);

    // Fills the boxes from the settings and marks the page as set up.
    void SetupWindow();
    // Stores the boxes into the settings.
    void Apply();
    bool IsSetUp() const { return SetUp_; }

    // The check box with the given id, or null.
    QCheckBox* CheckBox(int id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TBinaryConfig& Config_;
    QHash<int, QWidget*> Controls_;
    bool SetUp_ = false;
};
