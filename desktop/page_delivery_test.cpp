#include "desktop/page_delivery.hpp"

#include <gtest/gtest.h>

#include <deque>

namespace tinkerly::desktop {
namespace {

// The main loop and the web view, turned by hand: a script fails when it holds the word poison, or when it
// is for the window `dead`.
struct FakeView {
    struct Evaluation {
        std::string label, script;
        DeliveryBackend::Done done;
    };
    std::vector<std::function<void()>> posted;
    std::deque<Evaluation> running;
    std::vector<std::string> scripts;  // every script evaluated, in order
    std::vector<Json> delivered;       // the entries of the scripts that ran, in order
    std::string dead;

    std::shared_ptr<PageDelivery> delivery() {
        return std::make_shared<PageDelivery>(DeliveryBackend{
            [this](const std::string& label, std::string script, DeliveryBackend::Done done) {
                scripts.push_back(script);
                running.push_back({label, std::move(script), std::move(done)});
            },
            [this](std::function<void()> job) {
                posted.push_back(std::move(job));
                return true;
            }});
    }
    void turn() {
        auto jobs = std::move(posted);
        posted.clear();
        for (auto& job : jobs) job();
    }
    // Lets the view finish its evaluations, and those they lead to, in order.
    void finish_all() {
        while (!running.empty()) {
            auto next = std::move(running.front());
            running.pop_front();
            const bool fails = next.script.find("poison") != std::string::npos || next.label == dead;
            if (!fails) {
                const std::string head = "window.__TINKERLY_IPC__.__batch(";
                auto entries = Json::parse(next.script.substr(head.size(), next.script.size() - head.size() - 1));
                for (auto& entry : entries) delivered.push_back(entry);
            }
            next.done(fails ? std::optional<std::string>("SyntaxError") : std::nullopt);
        }
    }
};

TEST(PageDelivery, WhatArrivesInOneTurnIsOneScriptAndWaitsWhileOneRuns) {
    FakeView view;
    auto delivery = view.delivery();
    delivery->send_channel("main", 7, 1, 0, Json{{"step", "a"}});
    delivery->send_channel("main", 7, 1, 1, Json{{"step", "b"}});
    delivery->send_event("main", "tray-open", nullptr);
    delivery->send_answer("main", 7, true, Json("done"), {{1, 2}});
    EXPECT_EQ(view.posted.size(), 1u);
    view.turn();
    ASSERT_EQ(view.scripts.size(), 1u);
    EXPECT_EQ(view.scripts[0],
              "window.__TINKERLY_IPC__.__batch([[0,1,0,{\"step\":\"a\"}],"
              "[0,1,1,{\"step\":\"b\"}],[2,\"tray-open\",null],[1,7,true,\"done\",{\"1\":2}]])");

    // While the page is still at it, two more turns' worth collect and go together afterwards.
    delivery->send_channel("main", 8, 2, 0, 1);
    view.turn();
    delivery->send_channel("main", 8, 2, 1, 2);
    view.turn();
    EXPECT_EQ(view.scripts.size(), 1u);
    view.finish_all();
    ASSERT_EQ(view.scripts.size(), 2u);
    EXPECT_EQ(view.scripts[1], "window.__TINKERLY_IPC__.__batch([[0,2,0,1],[0,2,1,2]])");

    // Each window has its own evaluation.
    delivery->send_event("overlay", "x", 1);
    delivery->send_event("main", "y", 2);
    view.turn();
    EXPECT_EQ(view.scripts.size(), 4u);
}

TEST(PageDelivery, AnEntryThePageCannotTakeRejectsItsCallAndNothingElse) {
    FakeView view;
    auto delivery = view.delivery();
    delivery->send_channel("main", 5, 1, 0, "fine");
    delivery->send_channel("main", 6, 2, 0, "poison");
    delivery->send_answer("main", 6, true, "six", {{2, 1}});
    delivery->send_event("main", "service-event", "poison");  // an event has no call to reject
    delivery->send_answer("main", 5, true, "five", {{1, 1}});
    delivery->send_answer("main", 9, true, "poison");
    delivery->send_channel("main", 8, 3, 0, "poison");
    delivery->send_channel("main", 8, 3, 1, "poison");
    delivery->send_channel("main", 8, 3, 2, "fine");
    view.turn();
    view.finish_all();
    const std::vector<Json> expected = {
        Json::parse(R"([0,1,0,"fine"])"),
        Json::parse(R"([1,6,true,"six",{"2":1}])"),
        Json::parse(R"([1,5,true,"five",{"1":1}])"),
        Json::parse(R"([0,3,2,"fine"])"),
        Json::array({1, 6, false, kProgressUndelivered, Json::object()}),
        Json::array({1, 9, false, kAnswerUndelivered, Json::object()}),
        Json::array({1, 8, false, kProgressUndelivered, Json::object()}),
    };
    EXPECT_EQ(view.delivered, expected);
    // Halving finds the five bad entries among nine in far fewer scripts than one per entry and halving step.
    EXPECT_LE(view.scripts.size(), 20u);

    // Later entries go out as before.
    delivery->send_channel("main", 10, 4, 0, "next");
    view.turn();
    view.finish_all();
    EXPECT_EQ(view.delivered.back(), Json::parse(R"([0,4,0,"next"])"));
}

TEST(PageDelivery, APageThatTakesNothingCostsAFewScriptsAndNoLoop) {
    FakeView view;
    auto delivery = view.delivery();
    view.dead = "main";
    delivery->send_answer("main", 3, true, 1);
    view.turn();
    view.finish_all();
    EXPECT_EQ(view.scripts.size(), 2u);  // the answer, then its rejection
    EXPECT_TRUE(view.posted.empty());

    // A large batch is not halved when not even an empty one runs.
    view.scripts.clear();
    for (std::uint64_t i = 0; i < 1000; ++i) delivery->send_channel("main", 10 + i % 3, 1 + i % 3, i / 3, i);
    view.turn();
    view.finish_all();
    EXPECT_EQ(view.scripts.size(), 4u);  // the batch and the empty one, the three rejections and the empty one
    EXPECT_TRUE(view.delivered.empty());
    EXPECT_TRUE(view.posted.empty());
}

}  // namespace
}  // namespace tinkerly::desktop
