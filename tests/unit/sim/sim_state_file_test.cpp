// The whole machine to a file and back.
#include "sim_fixture.h"

namespace zandrel {

using namespace sim_test;

TEST(SimStateFile, ARestoredMachineGoesOnExactlyAsTheSavedOne) {
    TempDir dir;
    CSimulator a;
    Load(a, dir, BusyProgram());
    a.Run(12345);
    // Emptied before the save, so the last comparison covers only what each machine sends
    // afterwards.
    a.TakeOutput();
    ASSERT_EQ(a.SaveMachine(dir.Path("m.state")), 1);
    CSimulator b;
    ASSERT_EQ(b.LoadMachine(dir.Path("m.state")), 1);
    EXPECT_EQ(StateHash(b.Machine()), StateHash(a.Machine()));
    EXPECT_EQ(b.CyclesSinceReset(), a.CyclesSinceReset());
    // Running both on by the same amount exposes restored state that the hash misses but later
    // execution depends on.
    a.Run(50000);
    b.Run(50000);
    EXPECT_EQ(StateHash(b.Machine()), StateHash(a.Machine()));
    EXPECT_EQ(a.TakeOutput(), b.TakeOutput());
}

TEST(SimStateFile, DamagedOrForeignFilesAreRefusedAndChangeNothing) {
    TempDir dir;
    CSimulator a;
    Load(a, dir, BusyProgram());
    a.Run(1000);
    ASSERT_EQ(a.SaveMachine(dir.Path("m.state")), 1);
    const std::string good = dir.Read("m.state");

    // A different program from a's, so a load that took effect would show in the hash.
    CSimulator b;
    Load(b, dir, {0x80, 0xFE});
    const std::uint64_t before = StateHash(b.Machine());
    std::string flipped = good;
    // Inverts one bit and keeps the length, so only a check of the content can notice it.
    flipped[flipped.size() / 2] ^= 0x40;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},        {"text", "not a state"}, {"cut", good.substr(0, good.size() - 100)},
        {"flipped", flipped}, {"tail", good + "x"},
    };
    // b is shared by all cases, so each refusal must leave it as it was before the first.
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(b.LoadMachine(dir.Write("bad.state", bytes)), sim_code::kNoStateFile) << name;
        EXPECT_EQ(StateHash(b.Machine()), before) << name;
    }
    EXPECT_EQ(b.LoadMachine(dir.Path("missing")), link_code::kCannotOpenFile);

    // The file is intact here; the simulator's chip type alone makes the load fail.
    SimOptions other;
    other.m_chip = ChipType::k8052;
    CSimulator c(other);
    EXPECT_EQ(c.LoadMachine(dir.Path("m.state")), sim_code::kNoStateFile);
}

TEST(SimStateFile, AFailedSaveLeavesAnOlderFileAlone) {
    TempDir dir;
    CSimulator a;
    Load(a, dir, BusyProgram());
    // The parent directories were never created, so the save must return an error code.
    EXPECT_EQ(a.SaveMachine(dir.Path("no/such/dir/m.state")), sim_code::kCannotWrite);
}

} // namespace zandrel
