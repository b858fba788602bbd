/*
 * Pins the wire format from both sides: which page messages are accepted, which id a refusal
 * carries, and the exact script text sent back. The tests call the protocol functions directly,
 * with "t0" as the expected token, and need no window or event loop.
 */
#include "desktop/ipc_protocol.hpp"

#include <gtest/gtest.h>

namespace tinkerly::desktop {
namespace {

TEST(IpcProtocol, AcceptsAWellFormedCall) {
    auto r = parse_ipc_message(R"({"token":"t0","id":7,"cmd":"status","args":{"a":[1]}})", "t0");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->id, 7u);
    EXPECT_EQ(r->command, "status");
    EXPECT_EQ(r->args, (Json{{"a", {1}}}));
    // Without args the request holds an empty object, so a handler can look up keys without
    // testing for null first.
    EXPECT_EQ(parse_ipc_message(R"({"token":"t0","id":1,"cmd":"status"})", "t0")->args, Json::object());
}

TEST(IpcProtocol, RefusesMalformedMessages) {
    // 200000 bytes, far below the size limit but far beyond 256 levels, so it is the depth that
    // gets it refused.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        std::string text;
        std::uint64_t id;  // the id an error answer can go to
    };
    // An id other than 0 is expected only where the token matches and the id is an unsigned
    // number. The duplicate title yields 0 although id 7 is there, because that refusal does not
    // go back for the id. In the last row the token follows the deep part and must still be found.
    const Case cases[] = {
        {"not json", 0},
        {"[1,2]", 0},
        {R"({"id":1,"cmd":"status"})", 0},                        // no token
        {R"({"token":"other","id":1,"cmd":"status"})", 0},        // wrong token
        {R"({"token":"t0","cmd":"status"})", 0},                  // no id
        {R"({"token":"t0","id":-1,"cmd":"status"})", 0},
        {R"({"token":"t0","id":"1","cmd":"status"})", 0},
        {R"({"token":"t0","id":3})", 3},                          // no command
        {R"({"token":"t0","id":4,"cmd":5})", 4},
        {R"({"token":"t0","id":5,"cmd":"status","args":[1]})", 5},
        {"{\"token\":\"t0\",\"id\":6,\"cmd\":\"\xff\"}", 0},      // invalid UTF-8
        {std::string(kMaxIpcMessageBytes + 1, ' '), 0},
        {R"({"token":"t0","id":7,"cmd":"save_report","args":{"doc":{"title":"a","title":"b"}}})", 0},
        // Too deep to be read, yet the call is ours and is told so.
        {R"({"token":"t0","id":8,"cmd":"run","args":{"params":)" + deep + "}}", 8},
        {R"({"token":"other","id":9,"cmd":"run","args":{"params":)" + deep + "}}", 0},
        {R"({"id":10,"args":)" + deep + R"(,"token":"t0"})", 10},
    };
    for (const auto& c : cases) {
        auto r = parse_ipc_message(c.text, "t0");
        // Only the first 60 characters are printed, as one of the texts is over 16 MiB.
        ASSERT_FALSE(r.has_value()) << c.text.substr(0, 60);
        EXPECT_EQ(r.error().id, c.id) << c.text.substr(0, 60);
        EXPECT_FALSE(r.error().message.empty());
    }
    // This call also lacks a command, but the depth is reported, since it already fails the parse.
    auto deep_call = parse_ipc_message(R"({"token":"t0","id":8,"args":{"a":)" + deep + "}}", "t0");
    ASSERT_FALSE(deep_call);
    EXPECT_EQ(deep_call.error().message, "message nested deeper than 256 levels");
}

TEST(IpcProtocol, ScriptsCarryJsonSafely) {
    // One entry of each kind, in an order unlike their kind numbers, shows that the batch keeps
    // the order given. The quote inside the value is escaped once and "</script>" stays as it is.
    EXPECT_EQ(batch_script({answer_entry(3, false, Json("a\"b</script>"), {{2, 5}}),
                            channel_entry(2, 0, Json{{"step", "x"}}),
                            event_entry("service-event", Json{{"event", "flagged"}})}),
              "window.__TINKERLY_IPC__.__batch(["
              "[1,3,false,\"a\\\"b</script>\",{\"2\":5}],"
              "[0,2,0,{\"step\":\"x\"}],"
              "[2,\"service-event\",{\"event\":\"flagged\"}]])");
    EXPECT_EQ(batch_script({}), "window.__TINKERLY_IPC__.__batch([])");
    std::string boot = bootstrap_script("abc123");
    EXPECT_NE(boot.find("const TOKEN = \"abc123\";"), std::string::npos);
    // Only the first marker is replaced, so this also fails if the script ever holds a second one.
    EXPECT_EQ(boot.find("@TOKEN@"), std::string::npos);
}

}  // namespace
}  // namespace tinkerly::desktop
