// The watch list at two stops of the example: values as the variables window shows them, the
// marks of what changed since the previous stop, and the list's editing.
#include "debug/watch_list.h"
#include "emu_target.h"

#include <gtest/gtest.h>

#include <map>

namespace zandrel {

namespace {

// The target as the engine reads it during a stop: every byte read is noted in the stop.
class RecordingMemory : public TargetMemory {
public:
    RecordingMemory(TargetMemory& target, StopState& stop) : m_target(target), m_stop(stop) {}
    LinkResult Read(MemorySpace space, std::uint16_t address,
                    std::span<std::uint8_t> out) override {
        const LinkResult r = m_target.Read(space, address, out);
        for (std::size_t i = 0; i < out.size() && r == 1; ++i) {
            const auto a = static_cast<std::uint16_t>(
                space == MemorySpace::InternalData ? (address + i) & 0xFF : address + i);
            m_stop.m_memory[StopState::Key(space, a)] = out[i];
        }
        return r;
    }
    LinkResult Write(MemorySpace space, std::uint16_t address,
                     std::span<const std::uint8_t> bytes) override {
        return m_target.Write(space, address, bytes);
    }
    LinkResult ReadSfr(std::uint8_t address, std::uint8_t& value) override {
        if (!m_stop.m_sfrs) {
            SfrBlock block{};
            for (unsigned a = 0x80; a <= 0xFF; ++a) {
                m_target.ReadSfr(static_cast<std::uint8_t>(a), block[a - 0x80]);
            }
            m_stop.m_sfrs = block;
        }
        value = (*m_stop.m_sfrs)[address - 0x80u];
        return 1;
    }
    LinkResult WriteSfr(std::uint8_t address, std::uint8_t value) override {
        return m_target.WriteSfr(address, value);
    }
    std::uint16_t Pc() const override { return m_target.Pc(); }

private:
    TargetMemory& m_target;
    StopState& m_stop;
};

std::map<std::string, VariableNode> ByName(const std::vector<VariableNode>& nodes) {
    std::map<std::string, VariableNode> out;
    for (const VariableNode& n : nodes) {
        out[n.expression] = n;
    }
    return out;
}

TEST(WatchList, ValuesAndTheMarksOfWhatChanged) {
    CDebugInfo info;
    ASSERT_EQ(CCdbReader::ReadFile(example::Path("sensor_log.cdb"), info), 1);
    EmuTarget target;
    target.Load();
    const std::uint16_t line = example::AddressOf(info, "alarm = last.value > limit;");
    target.RunTo(line, 2);

    CWatchList watches;
    for (const char* e : {"passes", "limit", "*win_ptr", "window[2]", "gains[1]", "no_such_name"}) {
        ASSERT_TRUE(watches.Add(e));
    }
    // The first stop: nothing known before it, nothing marked.
    StopState first;
    first.m_pc = target.Pc();
    RecordingMemory atFirst(target, first);
    auto lines = ByName(watches.Lines(info, atFirst, StopState{}));
    EXPECT_EQ(lines["passes"].value, "1");
    EXPECT_EQ(lines["window[2]"].value, "7"); // i * 3 + passes
    EXPECT_EQ(lines["*win_ptr"].value, "7");
    EXPECT_EQ(lines["limit"].type, "unsigned char");
    EXPECT_TRUE(lines["no_such_name"].value.starts_with("<")) << lines["no_such_name"].value;
    EXPECT_FALSE(lines["no_such_name"].editable);
    for (const auto& [name, node] : lines) {
        EXPECT_FALSE(node.changed) << name;
    }

    // The next stop: passes and the window went on, limit and the table in code stayed; a
    // watch added now was never read before.
    target.RunTo(line);
    ASSERT_TRUE(watches.Add("  total "));
    StopState second;
    RecordingMemory atSecond(target, second);
    lines = ByName(watches.Lines(info, atSecond, first));
    EXPECT_EQ(lines["passes"].value, "2");
    EXPECT_TRUE(lines["passes"].changed);
    EXPECT_TRUE(lines["*win_ptr"].changed);
    EXPECT_TRUE(lines["window[2]"].changed);
    EXPECT_FALSE(lines["limit"].changed);
    EXPECT_FALSE(lines["gains[1]"].changed);
    EXPECT_FALSE(lines["total"].changed);
    EXPECT_FALSE(lines["no_such_name"].changed);
    EXPECT_TRUE(lines["passes"].editable);
}

TEST(WatchList, EditingTheList) {
    CWatchList watches;
    EXPECT_FALSE(watches.Add("   "));
    EXPECT_TRUE(watches.Add("a"));
    EXPECT_TRUE(watches.Add("b"));
    EXPECT_TRUE(watches.Add("c"));
    EXPECT_TRUE(watches.Replace(1, " b.x "));
    EXPECT_FALSE(watches.Replace(7, "d"));
    EXPECT_TRUE(watches.Replace(0, "")); // an emptied line goes
    EXPECT_EQ(watches.Expressions(), (std::vector<std::string>{"b.x", "c"}));
    EXPECT_TRUE(watches.Remove(1));
    EXPECT_FALSE(watches.Remove(1));
    EXPECT_EQ(watches.Expressions(), (std::vector<std::string>{"b.x"}));
}

} // namespace

} // namespace zandrel
