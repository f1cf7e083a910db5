/*
 * Drives a debug adapter server in-process with client messages cut from raw bytes and checks the
 * form of what it sends back. Three well-formed requests first bring up a session on the
 * simulator; then the channel splits the input into messages, which go to the server one by one.
 * Everything the server sends is collected through its callback and checked only at the end, in
 * order, including the answers to the three opening requests.
 */
#include "support/dap_fuzz_harness.h"

#include "dap/dap_channel.h"
#include "dap/dap_server.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace zandrel {

namespace {

// One promise for each message the adapter sent; empty when it holds.
std::string CheckSent(const std::string& body, long long expectedSeq) {
    // With exceptions turned off, malformed text gives a discarded value, which is reported like
    // any other fault.
    const nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        return "a message that is no JSON object: " + body.substr(0, 200);
    }
    const auto seq = message.find("seq");
    // Numbers must follow without gaps, so a lost, doubled or reordered message shows here. The
    // tests before the comparison keep it from reading a missing field.
    if (seq == message.end() || !seq->is_number_integer() || *seq != expectedSeq) {
        return "seq out of order: " + body.substr(0, 200);
    }
    const auto type = message.find("type");
    if (type == message.end() || !type->is_string()) {
        return "a message without type: " + body.substr(0, 200);
    }
    if (*type == "response") {
        const auto success = message.find("success");
        if (success == message.end() || !success->is_boolean()) {
            return "a response without success: " + body.substr(0, 200);
        }
        if (!*success) {
            const auto text = message.find("message");
            if (text == message.end() || !text->is_string() || text->get<std::string>().empty()) {
                return "a failed response that does not say why: " + body.substr(0, 200);
            }
        }
    } else if (*type != "event") {
        return "a message that is neither response nor event: " + body.substr(0, 200);
    }
    return {};
}

// Builds the bare JSON body without a header, because it goes straight to HandleMessage and not
// through the channel.
std::string Request(int seq, const char* command, const nlohmann::json& arguments) {
    return nlohmann::json{
        {"seq", seq}, {"type", "request"}, {"command", command}, {"arguments", arguments}}
        .dump();
}

} // namespace

std::string FuzzDapRequests(std::span<const std::uint8_t> data, const std::string& program) {
    const TempDir dir; // no zandrel-board, no COMn links, no SFR files in it
    std::vector<std::string> sent;
    // The callback writes to sent, which is declared first and so outlives the server.
    CDapServer server([&sent](const std::string& body) { sent.push_back(body); }, dir.Dir());
    server.HandleMessage(Request(1, "initialize", {{"adapterID", "zandrel"}}));
    server.HandleMessage(Request(
        2, "launch", {{"program", program}, {"board", "simulator"}, {"stopOnEntry", true}}));
    server.HandleMessage(Request(3, "configurationDone", nlohmann::json::object()));

    // No descriptors are attached; the input comes through Feed alone.
    CDapChannel channel(-1, -1);
    channel.Feed(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    std::string body;
    std::string error;
    // Once the server has finished, the remaining messages are dropped. Both continue statements
    // below still fetch the next message, so a skipped one cannot stall the loop.
    for (CDapChannel::Next next = channel.NextMessage(body, error);
         next != CDapChannel::Next::kNone && !server.Finished();
         next = channel.NextMessage(body, error)) {
        if (next == CDapChannel::Next::kBadHeader) {
            server.ReportBadFrame(error);
            continue;
        }
        // Only the launch above: another could open a port or start a board. Escapes could
        // spell the command otherwise.
        if (body.find("aunch") != std::string::npos || body.find("ttach") != std::string::npos ||
            body.find("\\u") != std::string::npos) {
            // Leaving off the first letter matches both "launch" and "Launch". The search covers
            // the whole body, so a message that only mentions the word in an argument is skipped
            // too.
            continue;
        }
        server.HandleMessage(body);
        server.Poll();
    }
    // If no message ended the session, the end of the input is reported as a client closing its
    // side would cause it.
    if (!server.Finished()) {
        server.EndOfInput();
    }
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (std::string fault = CheckSent(sent[i], static_cast<long long>(i) + 1); !fault.empty()) {
            return fault;
        }
    }
    return {};
}

} // namespace zandrel
