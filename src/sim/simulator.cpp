/*
 * Runs programs on an emulated board behind the calls of a target link. Continue starts a worker
 * thread and the other runs work on the caller's thread, but they share Execute, which cuts the
 * run into slices and does stimuli, serial bytes, snapshots and end checks between them. Behind
 * the history's head it replays logged inputs; from the head on it is live and records. While the
 * worker runs it owns the emulator, so commands refuse or join it first; only the serial queues,
 * under m_ioMutex, and the stop and running flags are shared. The eventfd tells the owner of
 * output or an end.
 */
#include "sim/simulator.h"

#include "link/hex_record_reader.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>

namespace zandrel {

namespace {

constexpr std::uint64_t kSliceCycles = 20000;   // a stop request is seen within this many
constexpr std::uint64_t kWaitSliceCycles = 256; // while typed bytes wait for the line
constexpr std::size_t kLineAhead = 64;          // frames queued on RXD ahead of the program

BoardOptions BoardFor(const SimOptions& o) {
    BoardOptions b;
    b.chip = o.m_chip;
    b.crystalHz = o.m_crystalHz;
    return b;
}

/// The EPROM of the simulator: no monitor, only the reset entry and every interrupt vector
/// sent on to 8000h plus its offset, as the monitor sends them on for a program it runs.
void LoadVectorRom(CEmulator& emu) {
    std::vector<std::uint8_t> rom(0x80, 0xFF);
    // Visits 0, 3, 0Bh, 13h and so on up to 7Bh, whose three bytes still fit into the 80h. Vector
    // 0Bh, for example, gets 02 80 0B, a jump to 800Bh.
    for (unsigned v = 0; v < 0x80; v = (v == 0 ? 3 : v + 8)) {
        rom[v] = 0x02; // LJMP 8000h + v
        rom[v + 1] = 0x80;
        rom[v + 2] = static_cast<std::uint8_t>(v);
    }
    emu.LoadEprom(0, rom.data(), rom.size());
}

} // namespace

CSimulator::CSimulator(const SimOptions& options)
    : m_options(options), m_emu(BoardFor(options)),
      m_history(options.m_historyBytes, options.m_snapshotCycles) {
    LoadVectorRom(m_emu);
    m_emu.Reset();
    m_emu.SetPc(CTargetLink::kProgramStart);
    m_notifyFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Comes last so that the first snapshot holds the loaded ROM, the reset state and the start
    // PC.
    RestartHistory();
}

CSimulator::~CSimulator() {
    // The order matters: a parked run ends only on the stop request, and the worker writes to
    // m_notifyFd as its last act, so the descriptor may be closed only after the join.
    m_stopRequest = true;
    JoinWorker();
    if (m_notifyFd >= 0) {
        close(m_notifyFd);
    }
}

void CSimulator::RestartHistory() {
    // The restarted log numbers its inputs from 0 again, so an old cursor would point past them.
    m_inputCursor = 0;
    m_history.Restart(m_emu, m_resetCycle, m_stimuli);
}

LinkResult CSimulator::TestRam(std::uint16_t& faultAddress) const {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    // No memory is tested: a simulator at rest reports success and address 0.
    faultAddress = 0;
    return 1;
}

LinkResult CSimulator::QueryRamSize(std::uint16_t& size) const {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    size = 0;
    return 1;
}

LinkResult CSimulator::Download(const std::string& path) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    std::uint32_t total = 0;
    // The whole file is checked before the first byte is written. The probe only tells a file that
    // does not open from one that opens but is not valid.
    if (CTargetLink::CheckHexFile(path, total) != 1) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> probe(HexRecordReader::OpenObjectFile(path),
                                                              &std::fclose);
        return probe ? link_code::kNotIntelHex : link_code::kCannotOpenFile;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(HexRecordReader::OpenObjectFile(path),
                                                         &std::fclose);
    if (!file) {
        return link_code::kCannotOpenFile;
    }
    HexRecordReader reader(file.get());
    HexRecord record;
    LinkResult result = 1;
    while (reader.Next(record) == HexRecordReader::kRecord &&
           record.m_type != HexRecord::kEndType) {
        if (record.m_type != 0) {
            continue;
        }
        // As the monitor checks a record: the type byte is not sent, so 00 counts.
        unsigned sum =
            record.m_count + record.m_addressHigh + record.m_addressLow + record.m_checksum;
        for (unsigned i = 0; i < record.m_count; ++i) {
            sum += record.m_data[i];
        }
        if ((sum & 0xFF) != 0) {
            // Records written before the bad one stay in memory.
            result = link_code::kChecksumError;
            break;
        }
        const unsigned base = record.m_addressHigh * 256u + record.m_addressLow;
        for (unsigned i = 0; i < record.m_count; ++i) {
            m_emu.SetXdata(static_cast<std::uint16_t>(base + i), record.m_data[i]);
        }
    }
    // The bytes were written past the input log, so a replay from an older snapshot would lack
    // them. This holds after a checksum error too.
    RestartHistory();
    return result;
}

LinkResult CSimulator::Restart() {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    Input({.m_kind = SimInput::Kind::kReset});
    return 1;
}

LinkResult CSimulator::Continue(std::uint16_t pc, bool breakpoints) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    // A run that ended by itself leaves its thread joinable, and assigning a new thread over a
    // joinable one terminates the process.
    JoinWorker();
    if (pc != m_emu.Pc()) {
        Input({.m_kind = SimInput::Kind::kSetPc, .m_address = pc});
    }
    m_stopRequest = false;
    m_workerStop.reset();
    m_running = true;
    // An m_runCycles of 0 means no limit.
    const std::uint64_t budget =
        m_runCycles != 0 ? m_runCycles : std::numeric_limits<std::uint64_t>::max();
    m_worker = std::thread([this, breakpoints, budget] {
        const SimStop stop = Execute(budget, breakpoints, m_runStopsAtEnd);
        // The result is stored before m_running goes false and the notice is sent last, so whoever
        // sees the run ended also finds its stop.
        m_workerStop = stop;
        m_running = false;
        Notify();
    });
    return 1;
}

LinkResult CSimulator::Stop(std::uint16_t& pc) {
    m_stopRequest = true;
    JoinWorker();
    // Takes over the result here, so a later TakeStop does not report the same end again.
    if (m_workerStop) {
        m_lastStop = *m_workerStop;
        m_workerStop.reset();
    }
    pc = m_emu.Pc();
    return 1;
}

std::optional<SimStop> CSimulator::TakeStop() {
    std::uint64_t count = 0;
    // Reading sets the counter back to 0 and does not block if it is 0 already. It comes before
    // the state is looked at, so a notice sent in between stays pending. Output raises notices as
    // well, which is why a call during a run returns nothing.
    [[maybe_unused]] const ssize_t n = read(m_notifyFd, &count, sizeof count);
    if (IsRunning() || !m_worker.joinable()) {
        return std::nullopt;
    }
    JoinWorker();
    std::optional<SimStop> stop = m_workerStop;
    if (stop) {
        m_lastStop = *stop;
    }
    m_workerStop.reset();
    return stop;
}

void CSimulator::JoinWorker() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void CSimulator::Notify() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(m_notifyFd, &one, sizeof one);
}

LinkResult CSimulator::SingleStep(std::uint16_t& pc) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    JoinWorker();
    const SimStop stop = Execute(1, false);
    m_watchHits = m_emu.WatchHits(); // a step does not stop at them, but tells them
    pc = m_emu.Pc();
    return stop.m_reason == SimStopReason::kReservedOpcode ? sim_code::kReservedOpcode : 1;
}

SimStop CSimulator::Run(std::uint64_t maxCycles) {
    if (IsRunning()) {
        return m_lastStop;
    }
    JoinWorker();
    m_stopRequest = false;
    return Execute(maxCycles, true);
}

SimStop CSimulator::Ended(SimStopReason reason) {
    // Hits of an earlier stop are dropped here, so a caller that wants to report new ones has to
    // store them after this call.
    m_watchHits.clear();
    m_lastStop = {reason, m_emu.Pc(), m_emu.Cycles()};
    return m_lastStop;
}

bool CSimulator::SelfLoop() const {
    // The program's end as SDCC's and hand-written programs make it: a jump to itself that
    // no interrupt can leave.
    if ((m_emu.StoredSfr(0xA8) & 0x80) != 0) {
        return false;
    }
    const std::uint16_t pc = m_emu.Pc();
    const std::uint8_t op = m_emu.Code(pc);
    const auto b1 = m_emu.Code(static_cast<std::uint16_t>(pc + 1));
    const auto b2 = m_emu.Code(static_cast<std::uint16_t>(pc + 2));
    if (op == 0x80) {
        // SJMP counts from the next instruction, so FEh, which is -2, leads back to itself.
        return b1 == 0xFE;
    }
    if (op == 0x02) {
        return (b1 << 8 | b2) == pc;
    }
    if ((op & 0x1F) == 0x01) {
        // AJMP keeps the upper five bits of pc + 2 and takes three from the opcode and eight from
        // the second byte. At 8100h, 21 00 gives 8000h + 100h + 00h, which is 8100h again.
        const unsigned target = ((pc + 2u) & 0xF800u) | ((op & 0xE0u) << 3) | b1;
        return target == pc;
    }
    return false;
}

// Keeps a run whose program can do nothing more open until Stop is asked for; the cycle budget
// does not end it.
SimStop CSimulator::Park() {
    while (!m_stopRequest.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Ended(SimStopReason::kPause);
}

SimStop CSimulator::Execute(std::uint64_t maxCycles, bool stopOnBreakpoint, bool stopAtEnd) {
    m_runStartCycle = m_emu.Cycles();
    const std::uint64_t start = m_emu.Cycles();
    // Saturates instead of wrapping: an unlimited budget added to a start above 0 would otherwise
    // give an end that has already passed.
    const std::uint64_t end = maxCycles > std::numeric_limits<std::uint64_t>::max() - start
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : start + maxCycles;
    bool first = true;
    for (;;) {
        ApplyLoggedInputs();
        // Skipped in the first round, so a run started on a breakpoint gets away from it.
        if (!first && m_emu.IsBreakpoint(m_emu.Pc()) && stopOnBreakpoint) {
            return Ended(SimStopReason::kBreakpoint);
        }
        const std::uint64_t now = m_emu.Cycles();
        if (now >= end) {
            return Ended(maxCycles == 1 ? SimStopReason::kStep : SimStopReason::kCycleLimit);
        }
        if (m_stopRequest.load(std::memory_order_relaxed)) {
            return Ended(SimStopReason::kPause);
        }
        // Before the head the run repeats recorded history: it then takes no typed bytes, makes no
        // snapshots and does not count for the profile.
        const bool live = now >= m_history.Head();
        // Bytes that wait for room on the line or for the program's baud rate are looked at
        // again soon, not only after a whole slice.
        const bool waiting = live && FeedUart();
        std::uint64_t until = std::min(end, now + (waiting ? kWaitSliceCycles : kSliceCycles));
        if (live && m_options.m_recordHistory) {
            // The lower bound of now + 1 here and below keeps a slice from being empty when an
            // event is already due; the loop would not advance otherwise.
            until = std::min(until, std::max(m_history.NextSnapshotAt(), now + 1));
        } else if (!live) {
            until = std::min(until, m_history.Head());
            // Ends the slice at the next logged input, so that ApplyLoggedInputs at the top of the
            // loop applies it at its recorded cycle.
            if (const SimInput* next = m_history.Input(m_inputCursor)) {
                until = std::min(until, std::max(next->m_cycle, now + 1));
            }
        }
        // Due stimuli are applied before the next event is asked for, which then bounds this
        // slice. A snapshot is taken after the slice, so it holds the player before the stimuli of
        // its own cycle.
        PlayStimuli(live);
        until = std::min(until, std::max(m_stimuli.NextEventCycle(), now + 1));
        // run() never stops at its first PC: the check above does that for every slice but
        // the run's first.
        const RunResult r = RunSlice(until - now, live && m_profiling);
        first = false;
        DrainUart(live);
        if (live) {
            m_history.SetHead(m_emu.Cycles());
            if (m_options.m_recordHistory && m_emu.Cycles() >= m_history.NextSnapshotAt()) {
                m_history.Snapshot(m_emu, m_inputCursor, m_resetCycle, m_stimuli);
            }
        }
        if (r.reason == StopReason::kReservedOpcode) {
            return stopAtEnd ? Ended(SimStopReason::kReservedOpcode) : Park();
        }
        if (r.reason == StopReason::kBreakpoint) {
            if (stopOnBreakpoint) {
                return Ended(SimStopReason::kBreakpoint);
            }
            // The next slice starts on this breakpoint and so runs past it. A budget of one cycle
            // is used up by now and ends as a step at the top.
            continue;
        }
        if (r.reason == StopReason::kWatch && stopOnBreakpoint) {
            const SimStop stop = Ended(SimStopReason::kWatch);
            m_watchHits = m_emu.WatchHits();
            return stop;
        }
        // Stands before the checks below so that a single step onto a self loop or into power-down
        // returns instead of parking.
        if (maxCycles == 1) {
            return Ended(SimStopReason::kStep);
        }
        if (m_emu.PoweredDown()) {
            return stopAtEnd ? Ended(SimStopReason::kPowerDown) : Park();
        }
        // While a frame is still being sent the loop goes on, so the program's last byte reaches
        // the output before the run ends.
        if (SelfLoop() && m_emu.NextTransmittedEnd() == CUart::kNever) {
            return stopAtEnd ? Ended(SimStopReason::kSelfLoop) : Park();
        }
    }
}

bool CSimulator::FeedUart() {
    std::lock_guard lock(m_ioMutex);
    // Until the program has its receiver on in a mode with start and stop bits at a rate,
    // the bytes wait (mode 0 is the shift register, clocked by the controller itself).
    const std::uint8_t scon = m_emu.StoredSfr(0x98);
    const double baud = m_emu.UartReceiveBaudRate();
    // SCON's top two bits are 00 in mode 0 and bit 4 enables the receiver. The result tells
    // Execute whether bytes still wait and a short slice is needed.
    if ((scon & 0xC0) == 0 || (scon & 0x10) == 0 || !(baud > 0)) {
        return !m_input.empty();
    }
    const double bitCycles = m_emu.CyclesPerSecond() / baud;
    // Fills the line up to 64 frames of 10 bits ahead. At 921600 cycles per second and 9600 baud a
    // bit takes 96 cycles, so that is 61440 cycles.
    while (!m_input.empty() && m_emu.ReceiveLineEnd() < static_cast<double>(m_emu.Cycles()) +
                                                            kLineAhead * 10 * bitCycles) {
        SimInput in{.m_kind = SimInput::Kind::kUartByte, .m_value = m_input.front()};
        // The rate is stored with the byte, so a replay does not depend on working it out again.
        in.m_baud = baud;
        m_input.pop_front();
        Input(in);
    }
    return !m_input.empty();
}

void CSimulator::DrainUart(bool keep) {
    UartTxByte tx;
    std::string bytes;
    // Frames are taken from the emulator during a replay too but then dropped, as their bytes were
    // put out the first time.
    while (m_emu.TakeTransmitted(tx)) {
        bytes.push_back(static_cast<char>(tx.data));
    }
    if (keep && !bytes.empty()) {
        {
            std::lock_guard lock(m_ioMutex);
            m_output += bytes;
        }
        Notify();
    }
}

std::string CSimulator::TakeOutput() {
    std::lock_guard lock(m_ioMutex);
    std::string out;
    out.swap(m_output);
    return out;
}

void CSimulator::SendInput(std::string_view bytes) {
    {
        // The lock has to end with this block, because FeedUart takes the same mutex.
        std::lock_guard lock(m_ioMutex);
        m_input.insert(m_input.end(), bytes.begin(), bytes.end());
    }
    // A stopped program gets them at the point it stands at, as any other input.
    if (!IsRunning()) {
        FeedUart();
    }
}

void CSimulator::SetProfiling(bool on) {
    // Ignored during a run, as the worker reads the flag without a lock.
    if (!IsRunning()) {
        m_profiling = on;
    }
}

RunResult CSimulator::RunSlice(std::uint64_t cycles, bool count) {
    // Without counting, the emulator runs the slice itself. With it, the loop below goes
    // instruction by instruction and has to return the same stop reasons, since Execute treats
    // both alike.
    if (!count) {
        return m_emu.Run(cycles);
    }
    const std::uint64_t start = m_emu.Cycles();
    const std::uint64_t end = start + cycles;
    bool first = true;
    while (m_emu.Cycles() < end) {
        const std::uint16_t pc = m_emu.Pc();
        if (!first && m_emu.IsBreakpoint(pc)) {
            return {StopReason::kBreakpoint, m_emu.Cycles() - start};
        }
        first = false;
        // Opcode, operands and SP are read before Step, which changes the PC and may change the
        // code. The target matters only for calls: ACALL 31 20 at 8010h gives 8000h + 100h + 20h,
        // which is 8120h.
        const std::uint8_t op = m_emu.Code(pc);
        const std::uint8_t b1 = m_emu.Code(static_cast<std::uint16_t>(pc + 1));
        const std::uint8_t b2 = m_emu.Code(static_cast<std::uint16_t>(pc + 2));
        const auto target = static_cast<std::uint16_t>(
            op == 0x12 ? (b1 << 8 | b2) : (((pc + 2u) & 0xF800u) | ((op & 0xE0u) << 3) | b1));
        const std::uint8_t sp = m_emu.Sp();
        // Read before the step, because the step itself may change the sleep state.
        const bool asleep = m_emu.Idle() || m_emu.PoweredDown();
        const int c = m_emu.Step();
        if (c < 0) {
            return {StopReason::kReservedOpcode, m_emu.Cycles() - start};
        }
        if (asleep) {
            continue; // no instruction ran
        }
        m_profile.Note(pc, op, target, c, sp, m_emu.Pc(), m_emu.Sp(), m_emu.Cycles(),
                       m_emu.LastStepWasInterrupt());
        if (!m_emu.WatchHits().empty()) {
            return {StopReason::kWatch, m_emu.Cycles() - start};
        }
    }
    return {StopReason::kCycleLimit, m_emu.Cycles() - start};
}

void CSimulator::SetStimuli(const std::vector<StimulusEvent>& events) {
    if (IsRunning()) {
        return;
    }
    JoinWorker();
    m_stimuli = CStimulusPlayer(events, m_emu.Cycles());
    // The snapshots before know nothing of these stimuli: a way back through them would run
    // the future without.
    RestartHistory();
}

void CSimulator::PlayStimuli(bool live) {
    if (m_stimuli.ApplyDue(m_emu) == 0) {
        return;
    }
    // Taken in a replay as well, so that repeated warnings do not pile up in the player and appear
    // as new ones once the run is live.
    std::vector<std::string> warnings = m_stimuli.TakeWarnings();
    if (live) {
        m_stimulusWarnings.insert(m_stimulusWarnings.end(), warnings.begin(), warnings.end());
    }
}

} // namespace zandrel
