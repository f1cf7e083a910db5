#pragma once

#include "dialogs/dialog_template.h"

#include <cstdint>

namespace zandrel {

/// "Schnittstelle": the serial port (COM 1 to COM 4, or the simulator after them) and the baud
/// rate (1200 to 115200).
class CPortDlg : public CDialogTemplate {
    Q_OBJECT

public:
    static constexpr int IDC_COM1 = 101;
    static constexpr int IDC_COM2 = 102;
    static constexpr int IDC_COM3 = 103;
    static constexpr int IDC_COM4 = 104;
    static constexpr int IDC_1200 = 105;
    static constexpr int IDC_2400 = 106;
    static constexpr int IDC_4800 = 107;
    static constexpr int IDC_9600 = 108;
    static constexpr int IDC_19200 = 109;
    // The faster monitors' rates, after the five of the record.
    static constexpr int IDC_57600 = 110;
    static constexpr int IDC_115200 = 111;
    // The simulator, after the four ports of the record in their group.
    static constexpr int IDC_SIMULATOR = 112;
    static constexpr std::int16_t kSimulatorIndex = 4;

    /// parent null: the main window owns the dialog.
    explicit CPortDlg(QWidget* parent);

    // Zero-based positions of the checked buttons; -1: none checked.
    std::int16_t m_baudIndex = -1; // 0 = 1200 .. 4 = 19200, 5 = 57600, 6 = 115200
    std::int16_t m_portIndex = -1; // 0 = COM 1 .. 3 = COM 4, 4 = the simulator

protected:
    bool DoDataExchange(bool save) override;
};

} // namespace zandrel
