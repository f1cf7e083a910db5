/*
 * Maps a result code to the German text shown for it. The simulator's own codes are answered in
 * the switch; the others are passed on to LinkErrorText.
 */
#include "sim/sim_result.h"

#include "link/link_error_text.h"

namespace zandrel {

std::string SimErrorText(LinkResult code) {
    switch (code) {
    case sim_code::kRunning:
        return "Das Programm läuft: bitte zuerst anhalten";
    case sim_code::kHistoryStart:
        return "Anfang der Aufzeichnung erreicht: weiter zurück geht es nicht";
    case sim_code::kNeedsBoard:
        return "Dieser Test braucht eine Platine: der Simulator hat keine serielle Leitung";
    case sim_code::kCannotWrite:
        return "Der Maschinenzustand kann nicht gespeichert werden";
    case sim_code::kNoStateFile:
        return "Die Datei enthält keinen Maschinenzustand dieses Simulators";
    case sim_code::kReservedOpcode:
        return "Ungültiger Befehl A5h: das Programm steht";
    default:
        break;
    }
    // An empty text means the link has none for this code either, so the general internal error
    // text stands in and the result is not empty.
    const std::string_view text = LinkErrorText(code);
    return text.empty() ? std::string(kInternalErrorText) : std::string(text);
}

} // namespace zandrel
