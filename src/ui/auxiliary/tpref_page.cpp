/*
 * Builds the "Preferences" page from its dialog table and ties four check boxes, by control id, to
 * four on/off fields of the settings record. On the first show, SetupWindow ticks each box from
 * its field and sets SetUp_. Apply writes each box back as 1 or 0, and the owning sheet calls it
 * only for a page that was set up.
 */
#include "ui/auxiliary/tpref_page.h"

#include "resources/dialog_tables.h"
#include "settings/binary_config.h"
#include "ui/dialog_units.h"
#include "ui/table_controls.h"

#include <QCheckBox>

namespace {

constexpr int kLoadNames = 105;
constexpr int kWarnOnBadFile = 106;
constexpr int kMinimizeToTray = 107;
constexpr int kShowSplash = 101;

} // namespace

TPrefPage::TPrefPage(TBinaryConfig& config, QWidget* parent) : QWidget(parent), Config_(config) {
    const DialogTable& table = Dlg3();
    setObjectName(QString::fromLatin1(table.name));
    setFont(DialogFont(table));
    setMinimumSize(DialogUnits(font()).Size(table.width, table.height));
    Controls_ = CreateTableControls(table, this);
}

QCheckBox* TPrefPage::CheckBox(int id) const {
    return qobject_cast<QCheckBox*>(Controls_.value(id, nullptr));
}

void TPrefPage::SetupWindow() {
    // Any non-zero field counts as on, so a stored 2 shows as ticked and is written back as 1.
    CheckBox(kLoadNames)->setChecked(Config_.LoadNamesOnSelection != 0);
    CheckBox(kWarnOnBadFile)->setChecked(Config_.WarnOnBadFile != 0);
    CheckBox(kMinimizeToTray)->setChecked(Config_.MinimizeToTray != 0);
    CheckBox(kShowSplash)->setChecked(Config_.ShowSplash != 0);
    SetUp_ = true;
}

void TPrefPage::Apply() {
    Config_.LoadNamesOnSelection = CheckBox(kLoadNames)->isChecked() ? 1 : 0;
    Config_.WarnOnBadFile = CheckBox(kWarnOnBadFile)->isChecked() ? 1 : 0;
    Config_.MinimizeToTray = CheckBox(kMinimizeToTray)->isChecked() ? 1 : 0;
    Config_.ShowSplash = CheckBox(kShowSplash)->isChecked() ? 1 : 0;
}

void TPrefPage::showEvent(QShowEvent* event) {
    if (!SetUp_)
        SetupWindow();
    QWidget::showEvent(event);
}
