// The Claude Code half of the commands model: the engine's `commands` document.
#include "prompts/CommandsModel.h"

#include "agents/EngineRead.h"
#include "base/Log.h"

#include <QPointer>

void CommandsModel::vesk(const QStringList& args, std::function<void(const std::optional<QByteArray>&)> done)
{
    EngineRead::Options options;
    options.logFailure = false;  // a start that fails ends with nothing, unlogged
    options.json = false;        // a document that does not decode changes nothing, unlogged
    const QPointer<CommandsModel> self(this);
    // Every call ends with an answer, also without an engine root or when the
    // engine cannot start, so a refresh under way always ends.
    EngineRead::run(args, [self, args, done = std::move(done)](const EngineRead::Answer& answer) {
        if (!self) return;
        if (answer.ran && answer.exitCode == 0) {
            done(answer.out);
            return;
        }
        if (answer.ran) Log::line(QStringLiteral("vesk ") + args.join(QLatin1Char(' ')) + QStringLiteral(" failed"));
        done(std::nullopt);
    }, options);
}

void CommandsModel::loadDoc()
{
    vesk({QStringLiteral("commands")}, [this](const std::optional<QByteArray>& bytes) { applyDoc(bytes); });
}

void CommandsModel::applyDoc(const std::optional<QByteArray>& bytes)
{
    if (!bytes) return;
    const auto doc = CodeDoc::decode(*bytes);
    if (!doc) return;
    m_code = doc->commands;
    m_actions = doc->actions;
    m_quick = doc->quick;
    m_docNote = doc->note();
    Q_EMIT docChanged();
}

void CommandsModel::refreshFromDocs()
{
    setRefreshing(true);
    vesk({QStringLiteral("commands"), QStringLiteral("refresh")}, [this](const std::optional<QByteArray>&) {
        setRefreshing(false);
        loadDoc();
    });
}

void CommandsModel::setRefreshing(bool refreshing)
{
    if (refreshing == m_refreshing) return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}
