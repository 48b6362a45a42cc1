// The stand-in engine plays the five history subcommands from its script and
// records their arguments, so the model's tests talk to a real child process.
#include "HistoryFixtures.h"
#include "agents/EngineRead.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {

EngineRead::Answer read(const QStringList& args)
{
    std::optional<EngineRead::Answer> answer;
    EngineRead::run(args, [&](const EngineRead::Answer& a) { answer = a; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
    return answer.value_or(EngineRead::Answer{});
}

}  // namespace

TEST(HistoryEngine, TheStandInAnswersEachHistorySubcommandFromItsScript)
{
    EngineRoot engine;
    const struct {
        QStringList args;
        const char* out;
    } table[] = {
        {{"app-sidebar"}, R"({"group":"date","sort":"alpha"})"},
        {{"app-accounts"}, R"({"other":2})"},
        {{"history", "150"}, "[]"},
        {{"session", "/t/a-1.jsonl", "/t/a-2.jsonl"}, R"([{"prompt":"p"}])"},
        {{"app-session", "abc"}, R"({"here":true,"id":"x"})"},
    };
    for (const auto& row : table) engine.script(row.args.first(), QJsonObject{{"stdout", row.out}});
    for (const auto& row : table) {
        const auto answer = read(row.args);
        EXPECT_TRUE(answer.ran) << row.args.join(' ').toStdString();
        EXPECT_EQ(answer.out, QByteArray(row.out));
        EXPECT_EQ(engine.callArgs().last(), row.args);
    }
    // An unscripted history subcommand is refused with nothing on standard output,
    // which the model reads as an answer of the wrong form.
    engine.clearScript();
    const auto refused = read({"history", "150"});
    EXPECT_TRUE(refused.ran);
    EXPECT_TRUE(refused.out.isEmpty());
}
