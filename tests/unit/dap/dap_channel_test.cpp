#include "dap/dap_channel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace zandrel {

namespace {
struct Taken {
    CDapChannel::Next next;
    std::string text; // the body, or a piece of the error
};

struct FramingCase {
    const char* name;
    std::vector<std::string> chunks; // written one after the other, each read before the next
    std::vector<Taken> expected;
};

void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << c.name;
}

class DapFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(DapFraming, TakesWhatWasSent) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    CDapChannel channel(fds[0], fds[1]);
    std::vector<Taken> taken;
    for (const std::string& chunk : GetParam().chunks) {
        ASSERT_EQ(::write(fds[1], chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
        ASSERT_TRUE(channel.ReadAvailable());
        std::string body;
        std::string error;
        for (CDapChannel::Next next;
             (next = channel.NextMessage(body, error)) != CDapChannel::Next::kNone;) {
            taken.push_back({next, next == CDapChannel::Next::kMessage ? body : error});
        }
    }
    ASSERT_EQ(taken.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].next, GetParam().expected[i].next) << i;
        EXPECT_NE(taken[i].text.find(GetParam().expected[i].text), std::string::npos)
            << i << ": " << taken[i].text;
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

using N = CDapChannel::Next;

INSTANTIATE_TEST_SUITE_P(
    Cases, DapFraming,
    ::testing::Values(
        FramingCase{"Whole", {"Content-Length: 2\r\n\r\n{}"}, {{N::kMessage, "{}"}}},
        FramingCase{"Split",
                    {"Content-Len", "gth: 7\r\n\r", "\n{\"a\"", ":1}"},
                    {{N::kMessage, "{\"a\":1}"}}},
        FramingCase{"TwoInOne",
                    {"Content-Length: 1\r\n\r\n1Content-Length: 1\r\n\r\n2"},
                    {{N::kMessage, "1"}, {N::kMessage, "2"}}},
        FramingCase{"OtherFieldsAnyCase",
                    {"Content-Type: x\r\ncontent-length:  3 \r\n\r\nabc"},
                    {{N::kMessage, "abc"}}},
        FramingCase{"NoLength",
                    {"Content-Type: x\r\n\r\nContent-Length: 1\r\n\r\nz"},
                    {{N::kBadHeader, "Content-Length"}, {N::kMessage, "z"}}},
        FramingCase{"BadLength",
                    {"Content-Length: -4\r\n\r\nContent-Length: 1x\r\n\r\n"},
                    {{N::kBadHeader, "Content-Length"}, {N::kBadHeader, "Content-Length"}}},
        FramingCase{"EndlessHeader", {std::string(5000, 'h')}, {{N::kBadHeader, "Kopfzeile"}}},
        FramingCase{"EndlessHeaderThenGood",
                    {std::string(5000, 'h'), "Content-Length: 1\r\n\r\nq"},
                    {{N::kBadHeader, "Kopfzeile"}, {N::kMessage, "q"}}},
        FramingCase{"LineFeedOnly",
                    {"Content-Length: 2\n\n{}", "Content-Length: 1\r\n\nz"},
                    {{N::kMessage, "{}"}, {N::kMessage, "z"}}},
        // A length never to be reached must not leave the channel waiting for ever.
        FramingCase{"HugeLengthWithoutBody",
                    {"Content-Length: 1000000000000\r\n\r\n", "Content-Length: 2\r\n\r\nok"},
                    {{N::kBadHeader, "zu lang"}, {N::kMessage, "ok"}}},
        FramingCase{"LengthBeyondAnyInteger",
                    {"Content-Length: 99999999999999999999999\r\n\r\nContent-Length: 1\r\n\r\nk"},
                    {{N::kBadHeader, "zu lang"}, {N::kMessage, "k"}}},
        FramingCase{
            "HeaderNameCutBetweenReads",
            {"Content-Length: 9999999999\r\n\r\ngarbage garbage Cont", "ent-Length: 1\r\n\r\nm"},
            {{N::kBadHeader, "zu lang"}, {N::kMessage, "m"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DapFraming, AfterATooLongMessageItsBodyIsSkipped) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    CDapChannel channel(fds[0], fds[1]);
    const std::size_t length = CDapChannel::kMaxBody + 10;
    std::string body;
    std::string error;
    channel.Feed("Content-Length: " + std::to_string(length) + "\r\n\r\nabc");
    EXPECT_EQ(channel.NextMessage(body, error), CDapChannel::Next::kBadHeader);
    // The rest of the refused body comes through the descriptor, then a good message.
    const std::string rest(length - 3, 'x');
    std::size_t written = 0;
    while (written < rest.size()) {
        const ssize_t n = ::write(fds[1], rest.data() + written, rest.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
        }
        ASSERT_TRUE(channel.ReadAvailable());
    }
    const std::string good = "Content-Length: 2\r\n\r\nok";
    ASSERT_EQ(::write(fds[1], good.data(), good.size()), static_cast<ssize_t>(good.size()));
    ASSERT_TRUE(channel.ReadAvailable());
    EXPECT_EQ(channel.NextMessage(body, error), CDapChannel::Next::kMessage);
    EXPECT_EQ(body, "ok");
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(DapFraming, SendsTheHeaderAndEndOfInputIsSeen) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    CDapChannel channel(fds[0], fds[1]);
    ASSERT_TRUE(channel.Send("{\"ä\":1}"));
    ASSERT_TRUE(channel.ReadAvailable());
    std::string body;
    std::string error;
    ASSERT_EQ(channel.NextMessage(body, error), CDapChannel::Next::kMessage);
    EXPECT_EQ(body, "{\"ä\":1}") << "the length counts bytes, not characters";
    ::close(fds[1]);
    EXPECT_FALSE(channel.ReadAvailable());
    ::close(fds[0]);
}
} // namespace

} // namespace zandrel
