#include "debug/debug_result.h"

#include "sim/sim_result.h"

#include "link/link_error_text.h"

namespace zandrel {

namespace {

// The codes above the link, the engine's and the simulator's, in one table.
std::string_view OwnText(LinkResult code) {
    switch (code) {
    case debug_code::kNoFreeSlot:
        return "Alle 20 Breakpoints sind belegt: kein Platz für einen temporären Breakpoint";
    case debug_code::kSlotOverlap:
        return "Ein Breakpoint liegt zu nah am Ziel: temporärer Breakpoint nicht möglich";
    case debug_code::kRunning:
    case sim_code::kRunning:
        return "Das Programm läuft: bitte zuerst anhalten";
    case debug_code::kUnknownSymbol:
        return "Unbekanntes Symbol";
    case debug_code::kNoBreakpoint:
        return "Kein Breakpoint an dieser Adresse";
    case debug_code::kTooClose:
        return "Breakpoints müssen sich um 3 Bytes unterscheiden";
    case debug_code::kLineStepFailed:
        return "Zeilenschritt nicht möglich";
    case debug_code::kNoLineCode:
        return "Diese Zeile hat keinen Code";
    case debug_code::kNotSupported:
        return "Das kann dieses Ziel nicht";
    case debug_code::kUnsafeTarget:
        return "Ein temporärer Breakpoint dort würde Code überdecken, den das Programm anspringt";
    case debug_code::kNoReturnAddress:
        return "Keine Rücksprungadresse auf dem Stack: das Programm ist in keiner aufgerufenen "
               "Routine";
    case debug_code::kNoDataBreakpoints:
        return "Datenbreakpoints gibt es nur im Simulator";
    case debug_code::kNoMachineState:
        return "Den Maschinenzustand speichern und laden kann nur der Simulator";
    case debug_code::kNoHistory:
        return "Zurück geht es nur im Simulator: eine Platine zeichnet den Programmlauf nicht auf";
    case debug_code::kUnusableStack:
        return "Dieser Stackpointer ist nicht möglich: der Monitor braucht SP von 07h bis 8 Bytes "
               "unter dem Ende des internen RAMs (77h beim 8031/8051, F7h beim 8032/8052 und "
               "80535)";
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
    case sim_code::kBadWatch:
        return "Der Datenbreakpoint liegt außerhalb seines Speichers";
    case debug_code::kBoardReset:
        return "Das Zielsystem wurde neu gestartet: das Programm steht wieder bei 8000h";
    case debug_code::kProgramGone:
        return "Das Zielsystem wurde neu gestartet und hat das Programm nicht mehr: bitte neu "
               "laden";
    default:
        return LinkErrorText(code);
    }
}

} // namespace

std::string DebugErrorText(LinkResult code) {
    const std::string_view text = OwnText(code);
    return std::string(text.empty() ? kInternalErrorText : text);
}

bool HasErrorText(LinkResult code) {
    return !OwnText(code).empty();
}

} // namespace zandrel
