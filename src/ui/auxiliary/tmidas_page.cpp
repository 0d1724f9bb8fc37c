/*
 * Builds the "MIDAS Subsystem" page from its dialog table and moves three output indexes between
 * the settings record and three drop-down lists. The first show calls SetupWindow. It fills each
 * list from a fixed item list, selects the stored index and asks the player for the library and
 * output version strings. Apply reads the current indexes back into the settings. The SetUp_ flag
 * lets the owning sheet skip Apply for a page never shown, so those fields keep their values.
 */
#include "ui/auxiliary/tmidas_page.h"

#include "engine/lp_midas_player.h"
#include "resources/dialog_tables.h"
#include "settings/binary_config.h"
#include "ui/dialog_units.h"
#include "ui/table_controls.h"

#include <QComboBox>
#include <QLabel>

namespace {

constexpr int kQuality = 100;
constexpr int kMixRate = 101;
constexpr int kFilter = 102;
constexpr int kVersion = 107;

const QStringList& QualityItems() {
    static const QStringList items{QStringLiteral("16Bit Stereo"), QStringLiteral("16Bit Mono"),
                                   QStringLiteral("8Bit Stereo"), QStringLiteral("8Bit Mono")};
    return items;
}

const QStringList& MixRateItems() {
    static const QStringList items{QStringLiteral("44100 Hz"), QStringLiteral("33075 Hz"),
                                   QStringLiteral("22050 Hz"), QStringLiteral("11025 Hz"),
                                   QStringLiteral("8000 Hz")};
    return items;
}

const QStringList& FilterItems() {
    static const QStringList items{QStringLiteral("More"), QStringLiteral("None"),
                                   QStringLiteral("Less")};
    return items;
}

// Clearing first lets SetupWindow run again without doubling the items. An out-of-range index
// selects nothing: MixRateIndex 7 against five rates becomes -1 rather than picking a wrong rate.
void Fill(QComboBox* combo, const QStringList& items, int selected) {
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(selected >= 0 && selected < items.size() ? selected : -1);
}

} // namespace

TMIDASPage::TMIDASPage(lpMIDASPlayer& player, TBinaryConfig& config, QWidget* parent)
    : QWidget(parent), Player_(player), Config_(config) {
    const DialogTable& table = Dlg2();
    setObjectName(QString::fromLatin1(table.name));
    setFont(DialogFont(table));
    // This sets a minimum size rather than a fixed one, measured on the font set just above, so
    // the tab widget may give the page more room.
    setMinimumSize(DialogUnits(font()).Size(table.width, table.height));
    Controls_ = CreateTableControls(table, this);
}

QComboBox* TMIDASPage::ComboBox(int id) const {
    return qobject_cast<QComboBox*>(Controls_.value(id, nullptr));
}

QLabel* TMIDASPage::VersionText() const {
    return qobject_cast<QLabel*>(Controls_.value(kVersion, nullptr));
}

void TMIDASPage::SetupWindow() {
    Fill(ComboBox(kQuality), QualityItems(), Config_.QualityIndex);
    Fill(ComboBox(kMixRate), MixRateItems(), Config_.MixRateIndex);
    Fill(ComboBox(kFilter), FilterItems(), Config_.FilterIndex);
    const std::string version = Player_.GetLibraryVersion();
    VersionText()->setText(QString::asprintf("MIDAS library V%s", version.c_str()));
    const std::string output = Player_.GetOutputVersion();
    VersionText()->setToolTip(
        output.empty() ? QString()
                       : QStringLiteral("Sound output: %1").arg(QString::fromStdString(output)));
    SetUp_ = true;
}

void TMIDASPage::Apply() {
    Config_.QualityIndex = ComboBox(kQuality)->currentIndex();
    Config_.MixRateIndex = ComboBox(kMixRate)->currentIndex();
    Config_.FilterIndex = ComboBox(kFilter)->currentIndex();
}

void TMIDASPage::showEvent(QShowEvent* event) {
    if (!SetUp_)
        SetupWindow();
    QWidget::showEvent(event);
}
